#pragma once

#include "Features/Venue/VenueScene.h"
#include "Services/EventWire.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace Zadizo {

class ControlPanelModel;
class JoinCard;
class JoinMark;
class LineupModel;
class LostMark;
class MyScreenCapture;
class NameCard;
class NameCardModel;
class ScreenCaptureView;
class VenueStreamModel;
class VenueView;

// Everything the room sees, as the content of the venue window: the stream's web view always underneath,
// the host's captured screen or the drawn venue over it, then the lost mark, the name card, the corner join
// mark and the join card, each by its own rule. It keeps nothing: every layer follows the models.
class VenueRoot final : public QWidget
{
public:
    // Makes the bottom layer, the widget that shows the stream model's web view (VenueStreamView). Given
    // from outside so that the venue's views do not link the web engine.
    using StreamViewFactory = std::function<QWidget*(QWidget* parent)>;

    VenueRoot(LineupModel& lineup, MyScreenCapture& capture, VenueStreamModel& stream,
              ControlPanelModel& panel, NameCardModel& nameCard, const StreamViewFactory& streamView,
              QWidget* parent = nullptr);

    // Which layers stand over the web view.
    struct Layers
    {
        bool capture = false;
        bool venueView = false;
        bool lostMark = false;
        bool nameCard = false;
        bool joinMark = false;
        bool joinCard = false;
        friend bool operator==(const Layers&, const Layers&) = default;
    };
    static Layers layers(const VenueScene& scene, const std::optional<EventWire>& event, bool joinShowing,
                         bool nameCardUp);
    // The join card goes over anything but a holding screen that shows the join block already; the panel's
    // preview follows the same rule.
    static bool showsJoinCard(const VenueScene& scene, bool hasEvent, bool joinShowing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();

    LineupModel& m_lineup;
    MyScreenCapture& m_capture;
    VenueStreamModel& m_stream;
    ControlPanelModel& m_panel;
    NameCardModel& m_nameCardModel;
    QWidget* m_streamView;
    ScreenCaptureView* m_captureView;
    VenueView* m_venueView;
    LostMark* m_lostMark;
    NameCard* m_nameCard;
    JoinMark* m_joinMark;
    JoinCard* m_joinCard;
    // The first render shows the models' state as it is; later changes fade.
    bool m_rendered = false;
};

} // namespace Zadizo
