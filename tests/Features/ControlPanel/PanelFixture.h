#pragma once

#include "FakeCaptureBackend.h"
#include "FakeDisplays.h"
#include "FakeSecretStore.h"
#include "FakeUrlOpener.h"
#include "Features/Access/AccessModel.h"
#include "Features/Auth/AuthModel.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Handover/LineupHandover.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Update/UpdateModel.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueStreamModel.h"
#include "LineupFakes.h"
#include "TestClock.h"

#include <functional>
#include <memory>

// The control panel's model over every model it holds, on fakes and the test clock: shared by the panel's
// model and view tests.
namespace Zadizo::Test {

using Wire = LineupSnapshot;

inline EventWire anEvent(EventWire::Status status = EventWire::Status::live)
{
    EventWire e;
    e.id = QStringLiteral("e1");
    e.name = QStringLiteral("Demo night");
    e.status = status;
    e.joinCode = QStringLiteral("ABCD1234");
    e.joinUrl = QStringLiteral("https://example.test/j/ABCD1234");
    e.launchedAt = QStringLiteral("2026-12-19T18:00:00.000Z");
    return e;
}

inline Wire::Presenter wirePresenter(const QString& id, std::optional<QString> name,
                                     std::optional<QString> email,
                                     Wire::Presenter::Status status = Wire::Presenter::Status::ready)
{
    return {id, std::move(email), std::move(name), status, QStringLiteral("https://example.test/p/") + id};
}

inline Wire::Request request(const QString& id, const QString& name,
                             std::optional<bool> askedAgain = std::nullopt)
{
    return {id, name, QStringLiteral("2026-12-19T19:30:00.000Z"), askedAgain};
}

inline Wire::LivePitch pitch(const QString& id)
{
    return {id, QStringLiteral("2026-12-19T19:00:00.000Z"), Wire::LivePitch::Screen::connected,
            Wire::LivePitch::Leg::up};
}

inline Wire::Remote phone(const QString& id, Wire::Remote::Status status)
{
    return {id, QStringLiteral("Phone"), QStringLiteral("123"), status, true};
}

inline OnlineDisplay display(DisplayID id, bool builtIn)
{
    return {id, QStringLiteral("Display %1").arg(id), QRect(int(id) * 2000, 0, 1920, 1080), builtIn, false};
}

// The models the panel holds around a session and a stream that a test brings: the venue on fake displays,
// the capture on a fake picker; sign-in, access and version fields set directly.
struct PanelModels
{
    PanelModels(LineupModel& lineup, VenueStreamModel& stream, Clock& clock)
        : handover(std::make_shared<LineupHandover>(lineup), clock),
          auth(DeviceAuthService(APIClient(QUrl("http://127.0.0.1:1"), clock), AuthModel::clientID),
               TokenStore("zadizo", "session", std::make_shared<FakeSecretStore>()), opener),
          access(APIClient(QUrl("http://127.0.0.1:1"), clock)),
          model(handover, lineup, venue, capture, stream, auth, access, update, clock)
    {
    }

    HandoverModel handover;
    FakeDisplays displays;
    VenueModel venue{displays};
    FakeCaptureBackend backend;
    MyScreenCapture capture{backend};
    FakeUrlOpener opener;
    AuthModel auth;
    AccessModel access;
    UpdateModel update{QUrl("http://127.0.0.1:1"), nullptr, opener, std::nullopt};
    ControlPanelModel model;
};

// The session on fakes of the socket and the service, and a stream without a page.
struct PanelSession
{
    TestClock clock;
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>(clock);
    std::shared_ptr<FakeCommands> api = std::make_shared<FakeCommands>();
    LineupModel lineup{socket, api, clock};
    VenueStreamModel stream{[](VenuePage::Hooks) { return std::unique_ptr<VenuePage>(); }};
};

// The panel over every model it holds, on fakes and the test clock.
struct Panel : PanelSession, PanelModels
{
    Panel() : PanelModels(lineup, stream, clock)
    {
        clock.setWallNow(
            QDateTime::fromString(QStringLiteral("2026-12-19T20:00:00.000Z"), Qt::ISODateWithMs));
        auth.state = AuthModel::SignedIn{QStringLiteral("ada@example.test"), QStringLiteral("Ada Lovelace")};
    }
    ~Panel()
    {
        lineup.stop();
        api->releaseAll();
        backend.resolveAll();
        TestClock::settle();
    }

    // Signed in with a token, the service sends this lineup of a live event.
    void live(LineupSnapshot snapshot = {})
    {
        if (!snapshot.event)
            snapshot.event = anEvent();
        deliver(std::move(snapshot));
    }
    void deliver(LineupSnapshot snapshot)
    {
        if (lineup.state.peek() == LineupModel::State::Idle) {
            lineup.start(QStringLiteral("t1"));
            TestClock::settle();
        }
        socket->last().push(HostFrame{std::move(snapshot)});
        TestClock::settle();
    }
    // Displays of the computer and `externals` outside it; `chosen` carries the venue.
    void screens(int externals, std::optional<DisplayID> chosen)
    {
        QList<OnlineDisplay> online{display(1, true)};
        for (int i = 0; i < externals; ++i)
            online.append(display(DisplayID(2 + i), false));
        displays.set(online);
        TestClock::settle();
        if (chosen)
            venue.project(*chosen);
        TestClock::settle();
    }
    QStringList calls() const
    {
        TestClock::settle();
        return api->calls;
    }
};

} // namespace Zadizo::Test
