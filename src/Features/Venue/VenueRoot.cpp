/*
 * Stacks the venue's layers in one widget and decides which of them show. render() reads the
 * scene, the event, the join state and the name, passes them to layers() for a set of flags, then
 * feeds and shows each child accordingly. layers() and showsJoinCard() work only on their
 * arguments, so the rules for what may appear together sit apart from the widgets. Every layer
 * fills the whole root, so the stacking order decides what covers what.
 */
#include "Features/Venue/VenueRoot.h"

#include "Core/BoundRender.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Venue/JoinCard.h"
#include "Features/Venue/JoinMark.h"
#include "Features/Venue/LostMark.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/NameCard.h"
#include "Features/Venue/NameCardModel.h"
#include "Features/Venue/ScreenCaptureView.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/VenueView.h"

namespace Zadizo {

// Children created later stack above earlier ones, and members are initialised in the order the
// class declares them. Reordering those declarations would therefore change which layer covers
// which.
VenueRoot::VenueRoot(LineupModel& lineup, MyScreenCapture& capture, VenueStreamModel& stream,
                     ControlPanelModel& panel, NameCardModel& nameCard, const StreamViewFactory& streamView,
                     QWidget* parent)
    : QWidget(parent), m_lineup(lineup), m_capture(capture), m_stream(stream), m_panel(panel),
      m_nameCardModel(nameCard),
      // Back to front. The web view is never hidden, only covered, so the page keeps painting under every
      // scene and the feed can come back to playing.
      m_streamView(streamView(this)), m_captureView(new ScreenCaptureView(capture.layer, this)),
      // The drawings move and the overlays fade on the panel model's clock.
      m_venueView(new VenueView(panel.clock(), this)), m_lostMark(new LostMark(panel.clock(), this)),
      m_nameCard(new NameCard(panel.clock(), this)), m_joinMark(new JoinMark(panel.clock(), this)),
      m_joinCard(new JoinCard(panel.joinShowingUntil, panel.clock(), this))
{
    setObjectName(QStringLiteral("VenueRoot"));
    m_venueView->setObjectName(QStringLiteral("VenueView"));
    m_lostMark->setObjectName(QStringLiteral("LostMark"));
    m_nameCard->setObjectName(QStringLiteral("NameCard"));
    m_joinMark->setObjectName(QStringLiteral("JoinMark"));
    m_joinCard->setObjectName(QStringLiteral("JoinCard"));
    // render() touches the child widgets, so it is bound only after they all exist.
    bindRender(*this, [this] { render(); });
}

bool VenueRoot::showsJoinCard(const VenueScene& scene, bool hasEvent, bool joinShowing)
{
    const auto* holding = scene.asHolding();
    // A holding scene with join set keeps the card down, even while joining is being shown.
    return joinShowing && hasEvent && !(holding && holding->join);
}

// For a live stream that is not lost, with a name up, the audience joining and joinShowing false,
// the name card and join mark show. Turning joinShowing on swaps the mark for the card. If the
// picture is then lost, the name card goes, the lost mark appears and the join card stays.
VenueRoot::Layers VenueRoot::layers(const VenueScene& scene, const std::optional<EventWire>& event,
                                    bool joinShowing, bool nameCardUp)
{
    const auto* live = scene.asLivePicture();
    Layers l;
    l.capture = live && live->feed == VenueScene::Feed::capture;
    // The exact opposite of a live picture, so the venue view never covers a feed and every other
    // scene falls to it.
    l.venueView = !live;
    l.lostMark = live && live->lost;
    l.nameCard = nameCardUp && live && live->feed == VenueScene::Feed::stream && !live->lost;
    l.joinCard = showsJoinCard(scene, event.has_value(), joinShowing);
    // Reads l.joinCard, so it has to come after that flag is set; the mark and the card never show
    // together.
    l.joinMark = event && event->audienceJoining && live && !live->lost && !l.joinCard;
    return l;
}

void VenueRoot::render()
{
    const VenueScene scene = VenueScene::current(m_lineup, m_stream, m_capture);
    const std::optional<EventWire>& event = m_lineup.event();
    const bool joinShowing = m_panel.joinShowing();
    const std::optional<QString>& name = m_nameCardModel.name();
    const Layers l = layers(scene, event, joinShowing, name.has_value());
    // False on the first render only, so overlays that are due at the start appear at once and
    // fade on later changes.
    const bool animated = m_rendered;
    m_rendered = true;

    m_captureView->setVisible(l.capture);
    // The scene is handed over before the view is made visible, so it does not appear with an
    // earlier scene. While a picture is live, the view keeps its last one.
    if (l.venueView)
        m_venueView->setScene(scene);
    m_venueView->setVisible(l.venueView);

    // A mark fading out keeps the name or code it came with.
    if (const auto* live = scene.asLivePicture(); live && l.lostMark)
        m_lostMark->setName(live->name);
    m_lostMark->setShown(l.lostMark, animated);
    // Without a name the card is still told to hide below, and it fades out with the last name it
    // had.
    if (name)
        m_nameCard->setName(*name);
    m_nameCard->setShown(l.nameCard, animated);
    // When the event goes away, both join layers keep their code while they fade.
    if (event) {
        m_joinMark->setCode(event->joinCode);
        m_joinCard->setCode(event->joinCode);
    }
    m_joinMark->setShown(l.joinMark, animated);
    m_joinCard->setShown(l.joinCard, animated);
}

void VenueRoot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Hidden layers are resized too, so one shown later already fits. A null layer is skipped.
    for (QWidget* layer :
         {m_streamView, static_cast<QWidget*>(m_captureView), static_cast<QWidget*>(m_venueView),
          static_cast<QWidget*>(m_lostMark), static_cast<QWidget*>(m_nameCard),
          static_cast<QWidget*>(m_joinMark), static_cast<QWidget*>(m_joinCard)})
        if (layer)
            layer->setGeometry(rect());
}

} // namespace Zadizo
