#pragma once

#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

// A presenter who has presented: can be put back into the queue.
class PresentedRow : public PresenterRow
{
    Q_OBJECT

public:
    explicit PresentedRow(ControlPanelModel& model, QWidget* parent = nullptr);

    void setEntry(const PoolEntry& entry);

private:
    StyledButton* m_requeue;
};

} // namespace Zadizo
