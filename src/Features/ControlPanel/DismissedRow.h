#pragma once

#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

// A dismissed request: can still be admitted.
class DismissedRow : public PresenterRow
{
    Q_OBJECT

public:
    explicit DismissedRow(ControlPanelModel& model, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);

private:
    StyledButton* m_admit;
};

} // namespace Zadizo
