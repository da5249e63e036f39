#pragma once

#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

class HoverFlag;
class RowStatus;

// An open request to present: admit it, or under the pointer dismiss it.
class RequestRow : public PresenterRow
{
    Q_OBJECT

public:
    explicit RequestRow(ControlPanelModel& model, QWidget* parent = nullptr);
    ~RequestRow() override;

    void setEntry(const PoolEntry& entry);
    bool hovering() const;

private:
    void refresh();

    HoverFlag* m_hover;
    Padded* m_dismissRoom;
    StyledButton* m_dismiss;
    Padded* m_statusRoom;
    RowStatus* m_status;
};

} // namespace Zadizo
