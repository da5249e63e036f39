#pragma once

#include "Core/Clock.h"
#include "DesignSystem/PanelRow.h"
#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

class InitialsAvatar;
class RowTitle;

// A dismissed request: can still be admitted.
class DismissedRow : public PanelRow
{
    Q_OBJECT

public:
    DismissedRow(ControlPanelModel& model, Clock& clock, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);
    const Presenter& presenter() const { return m_entry.presenter; }

private:
    PoolEntry m_entry;
    InitialsAvatar* m_avatar;
    RowTitle* m_title;
    StyledButton* m_admit;
};

} // namespace Zadizo
