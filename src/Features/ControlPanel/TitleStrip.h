#pragma once

#include <QWidget>

namespace Zadizo {

class ControlPanelModel;
class ElidedText;
class VenueStatusPill;
struct PanelState;

// The strip along the panel's top, beside the window's own buttons: the event's name while one runs, and the
// venue screen's pill at the right.
class TitleStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 40;

    // controlsWidth: the room the window's buttons take from the strip's left edge.
    TitleStrip(ControlPanelModel& model, double controlsWidth, QWidget* parent = nullptr);

    void render(const PanelState& state);

private:
    ElidedText* m_name;
    VenueStatusPill* m_pill;
};

} // namespace Zadizo
