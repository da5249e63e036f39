#pragma once

#include "Core/Clock.h"
#include "DesignSystem/PanelRow.h"
#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

class InitialsAvatar;
class RowTitle;

// A presenter who has presented: can be put back into the queue.
class PresentedRow : public PanelRow
{
    Q_OBJECT

public:
    PresentedRow(ControlPanelModel& model, Clock& clock, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);
    const Presenter& presenter() const { return m_entry.presenter; }

private:
    PoolEntry m_entry;
    InitialsAvatar* m_avatar;
    RowTitle* m_title;
    StyledButton* m_requeue;
};

} // namespace Zadizo
