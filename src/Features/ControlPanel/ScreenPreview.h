#pragma once

#include "Features/ControlPanel/PanelState.h"

#include <QWidget>

namespace Zadizo {

class ControlPanelModel;
class NoScreen;
class VenueMiniature;

// What the venue screen shows, small in the panel: the venue picture drawn as the venue window draws it,
// with the join card while the code shows; without a connected venue screen, a card that offers to connect a
// detected display.
class ScreenPreview final : public QWidget
{
public:
    // The venue picture is laid out at this size and magnified to the preview's width.
    static constexpr double layoutWidth = 228;
    static constexpr double layoutHeight = 129;
    static constexpr double width = 340;
    static constexpr double height = width * layoutHeight / layoutWidth;

    explicit ScreenPreview(ControlPanelModel& model, QWidget* parent = nullptr);

    // Also reads the model's join code deadline.
    void render(const PanelState& state);

    // The miniature draws the join card over the picture.
    bool showsJoinCard() const;
    // The seconds left on the miniature's join card.
    QString countdown() const;

private:
    ControlPanelModel& m_model;
    VenueMiniature* m_miniature;
    NoScreen* m_noScreen;
};

} // namespace Zadizo
