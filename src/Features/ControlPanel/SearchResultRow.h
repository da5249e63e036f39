#pragma once

#include "Core/Clock.h"
#include "DesignSystem/PanelRow.h"
#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

class InitialsAvatar;
class OnTag;
class RowStatus;
class RowTitle;

// One match of the pool's search, with the action its status allows.
class SearchResultRow : public PanelRow
{
    Q_OBJECT

public:
    SearchResultRow(ControlPanelModel& model, Clock& clock, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);
    const Presenter& presenter() const { return m_entry.presenter; }

private:
    ControlPanelModel& m_model;
    PoolEntry m_entry;
    InitialsAvatar* m_avatar;
    RowTitle* m_title;
    RowStatus* m_status;
    Padded* m_statusRoom;
    StyledButton* m_admit;
    StyledButton* m_bringUp;
    OnTag* m_onStage;
    StyledButton* m_requeue;
};

} // namespace Zadizo
