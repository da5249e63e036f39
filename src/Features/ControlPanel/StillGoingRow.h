#pragma once

#include "Core/Clock.h"
#include "DesignSystem/PanelRow.h"

#include <chrono>

namespace Zadizo {

class ControlPanelModel;
struct PanelState;

// After two quiet hours with nobody on stage: asks whether the event still goes on and offers to end it at
// once. Takes no room otherwise.
class StillGoingRow : public PanelRow
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds recheckEvery{60};

    explicit StillGoingRow(ControlPanelModel& model, QWidget* parent = nullptr);
    ~StillGoingRow() override;

    void render(const PanelState& state);

private:
    void arm();
    void recheck();

    ControlPanelModel& m_model;
    Clock::TimerId m_timer = 0;
};

} // namespace Zadizo
