#pragma once

#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

// A dismissed request: can still be admitted.
class DismissedRow : public PresenterRow
{
    Q_OBJECT

public:
    DismissedRow(ControlPanelModel& model, Clock& clock, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);

private:
    StyledButton* m_admit;
};

} // namespace Zadizo
