#pragma once

#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

class OnTag;
class RowStatus;

// One match of the pool's search, with the action its status allows.
class SearchResultRow : public PresenterRow
{
    Q_OBJECT

public:
    explicit SearchResultRow(ControlPanelModel& model, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);

private:
    RowStatus* m_status;
    Padded* m_statusRoom;
    StyledButton* m_admit;
    StyledButton* m_bringUp;
    OnTag* m_onStage;
    StyledButton* m_requeue;
};

} // namespace Zadizo
