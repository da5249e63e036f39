#pragma once

#include "Core/Clock.h"
#include "DesignSystem/PanelRow.h"
#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

class HoverFlag;
class InitialsAvatar;
class RowStatus;
class RowTitle;

// An open request to present: admit it, or under the pointer dismiss it.
class RequestRow : public PanelRow
{
    Q_OBJECT

public:
    RequestRow(ControlPanelModel& model, Clock& clock, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);
    const Presenter& presenter() const { return m_entry.presenter; }
    bool hovering() const;

private:
    void refresh();

    ControlPanelModel& m_model;
    PoolEntry m_entry;
    HoverFlag* m_hover;
    InitialsAvatar* m_avatar;
    RowTitle* m_title;
    Padded* m_dismissRoom;
    StyledButton* m_dismiss;
    Padded* m_statusRoom;
    RowStatus* m_status;
    StyledButton* m_admit;
};

} // namespace Zadizo
