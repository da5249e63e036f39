/*
 * Lets the user pick a screen or window through the desktop portal and turns the pick into a
 * capture stream fed by PipeWire. presentPicker() opens the portal, and answer() passes the
 * resulting session to the observers inside a CaptureContent. makeStream() later unwraps that
 * session and takes its remote for a PortalStream. The pick and the stream share the session,
 * which the stream closes when it is stopped or destroyed.
 */
#include "PortalCaptureBackend.h"

#include "Core/OneShot.h"
#include "Platform/Desktop/PipeWireCaptureStream.h"

namespace Zadizo {

namespace {

// What a pick is to this backend: the portal's session, which holds the PipeWire remote.
struct PortalPick
{
    std::shared_ptr<PortalCastSession> session;
};

// One screen cast behind the model's stream interface. It ends when the PipeWire stream ends or the portal
// closes the session (the host stopped sharing from the desktop); stopping it closes the session.
class PortalStream final : public QObject, public CaptureStream
{
public:
    PortalStream(std::shared_ptr<PortalCastSession> session, int remote, const CaptureConfiguration& configuration)
        : m_session(std::move(session)),
          m_pipewire(remote, m_session->stream().nodeId, {configuration.maxFramesPerSecond})
    {
        connect(m_session.get(), &PortalCastSession::closedByPortal, this, [this] { endedBySystem(); });
    }

    // Covers a stream dropped without stop(); after a stop() the session is closed a second time
    // here.
    ~PortalStream() override { m_session->close(); }

    // The wait can be settled from three places: PipeWire's answer, where an empty error means
    // success, stop(), and endedBySystem().
    Task<Result<Done, QString>> start() override
    {
        m_pipewire.start([this](const QString& error) {
            if (error.isEmpty())
                m_started.set(Done{});
            else
                m_started.set(error);
        });
        co_return co_await m_started;
    }

    Task<> stop() override
    {
        // Cleared first, so an end reported while things shut down finds no handler and the owner
        // is not told of its own stop.
        m_stopped = nullptr;
        m_pipewire.stop();
        m_session->close();
        // Gives a start() that is still waiting a failure to return with.
        m_started.set(QStringLiteral("stopped"));
        co_return;
    }

    void setFrameReceiver(std::function<void(CaptureFrame)> receiver) override
    {
        // An empty receiver must be passed on as empty: wrapped in the lambda below it would look
        // set, and calling it on a frame would throw.
        if (!receiver) {
            m_pipewire.setFrameReceiver({});
            return;
        }
        m_pipewire.setFrameReceiver([receiver = std::move(receiver)](QImage image, qint64 receivedAt) {
            receiver(CaptureFrame{std::move(image), receivedAt});
        });
    }

    void setStoppedHandler(std::function<void()> stopped) override
    {
        m_stopped = std::move(stopped);
        // PipeWire's end is hooked up only here; before this call just the portal's closing signal
        // reaches endedBySystem().
        m_pipewire.setEndedHandler([this] { endedBySystem(); });
    }

private:
    void endedBySystem()
    {
        // A session the portal closed before the stream flowed ends the start instead.
        m_started.set(QStringLiteral("the desktop stopped sharing"));
        if (m_stopped)
            m_stopped();
    }

    // Must stay declared before m_pipewire, whose initialiser reads the node id through it; the
    // constructor's session parameter has been moved from by then.
    std::shared_ptr<PortalCastSession> m_session;
    PipeWireCaptureStream m_pipewire;
    std::function<void()> m_stopped;
    OneShot<Result<Done, QString>> m_started;
};

} // namespace

PortalCaptureBackend::PortalCaptureBackend(PortalScreenCast::Capabilities capabilities, QDBusConnection bus,
                                           QObject* parent)
    : QObject(parent), m_capabilities(capabilities), m_bus(std::move(bus))
{
}

void PortalCaptureBackend::setPickerConfiguration(PickerConfiguration configuration)
{
    m_configuration = configuration;
}

void PortalCaptureBackend::addPickerObserver(PickerObserver observer)
{
    m_observers.push_back(std::move(observer));
}

void PortalCaptureBackend::presentPicker()
{
    // While one picker is open, further requests are dropped; answer() opens the way again.
    if (m_picking)
        return;
    m_picking = true;
    quint32 types = 0;
    if (m_configuration.allowedModes.testFlag(PickerMode::SingleDisplay))
        types |= PortalScreenCast::Monitor;
    if (m_configuration.allowedModes.testFlag(PickerMode::SingleWindow))
        types |= PortalScreenCast::Window;
    // The bus and capabilities are copied into the task because this backend may be destroyed
    // while the user is still choosing.
    spawn([this, alive = m_guard.watch(), bus = m_bus, capabilities = m_capabilities, types]() -> Task<> {
        const PortalScreenCast::Outcome outcome = co_await PortalScreenCast::open(bus, capabilities, types);
        if (alive)
            answer(outcome);
    });
}

void PortalCaptureBackend::answer(const PortalScreenCast::Outcome& outcome)
{
    // Reset before the observers run, so one of them may present the picker again from its
    // callback.
    m_picking = false;
    if (outcome.ok()) {
        const std::shared_ptr<PortalCastSession>& session = outcome.value();
        const CaptureContent content{QSizeF(session->stream().size), 1.0, PortalPick{session}};
        for (const PickerObserver& observer : m_observers)
            observer.picked(content);
        return;
    }
    for (const PickerObserver& observer : m_observers) {
        if (outcome.error().kind == PortalScreenCast::FailureKind::Cancelled)
            observer.cancelled();
        else
            observer.failedToStart(outcome.error().text);
    }
}

Result<std::shared_ptr<CaptureStream>, QString>
PortalCaptureBackend::makeStream(const CaptureContent& content, const CaptureConfiguration& configuration)
{
    // The pointer form of any_cast yields null for a foreign type instead of throwing, so content
    // from another source ends in the error below.
    const auto* pick = std::any_cast<PortalPick>(&content.source);
    if (!pick || !pick->session)
        return tr("That was not picked on this desktop");
    // Checked before a PortalStream exists, as destroying one would close the session and with it
    // a capture that already uses it.
    const int remote = pick->session->takeRemote();
    if (remote < 0)
        return tr("That screen is shared already");
    return std::shared_ptr<CaptureStream>(std::make_shared<PortalStream>(pick->session, remote, configuration));
}

} // namespace Zadizo
