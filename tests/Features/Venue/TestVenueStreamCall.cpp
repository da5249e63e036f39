#include "AwaitTask.h"
#include "Features/Lineup/LineupAPIAdapter.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Lineup/LineupSocketAdapter.h"
#include "Features/Venue/JoinCard.h"
#include "Features/Venue/JoinMark.h"
#include "Features/Venue/NameCardModel.h"
#include "Features/Venue/VenueRoot.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/VenueStreamView.h"
#include "Features/Venue/VenueWindowController.h"
#include "Features/Venue/WebVenuePage.h"
#include "PanelFixture.h"
#include "PixelCounts.h"
#include "ServerProcess.h"
#include "WebEngineTestMain.h"

#include <QDir>
#include <QPainterPath>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <csignal>

using namespace Zadizo;
using Zadizo::Test::ServerProcess;
using Feed = VenueStreamModel::Feed;
using namespace std::chrono_literals;

namespace {

constexpr int waitMs = 30000;
// A presenter's page calls again only once its browser has given up on the call the venue lost.
constexpr int recallMs = 120000;

std::optional<LineupSnapshot::Presenter> presenterWith(const LineupModel& lineup, const QString& email)
{
    for (const auto& p : lineup.presenters.peek())
        if (p.email == email)
            return p;
    return std::nullopt;
}

using Test::changed;
using Test::lit;

// The share of a picture's pixels inside an area that are grey (the venue's black, ink and what lies
// between), and of those that are close to ink, where the presenter's picture is coloured.
struct Greys
{
    double grey = 0;
    double ink = 0;
};
Greys greysIn(const QImage& image, const QPainterPath& area)
{
    int inside = 0;
    int grey = 0;
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!area.contains(QPointF(x + 0.5, y + 0.5)))
                continue;
            const QRgb p = image.pixel(x, y);
            ++inside;
            grey += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) < 16;
            ink += qGray(p) > 224;
        }
    return {inside ? double(grey) / inside : 0, inside ? double(ink) / inside : 0};
}

// A session against the service with the stream model wired to it as the application wires them, and a
// presenter who shares a fake screen from the service's presenter page in a browser.
struct Evening
{
    LineupModel lineup;
    VenueStreamModel stream{WebVenuePage::factory()};
    QProcess presenter;
    QByteArray said;

    explicit Evening(const ServerProcess& server)
        : lineup(std::make_shared<LineupSocketAdapter>(LineupSocketService{server.url()}),
                 std::make_shared<LineupAPIAdapter>(LineupAPIService(APIClient(server.url()))))
    {
        lineup.stageConnected = [] { return true; };
        lineup.macWord = [] { return std::optional(MacWord{.onPower = true, .lidClosed = false}); };
        lineup.onSignal = [this](const QString& raw) { stream.handle(raw); };
        lineup.onLive = [this](const std::optional<QString>& id) { stream.setLive(id); };
        stream.send = [this](const QString& text) { lineup.sendSignal(text); };
        presenter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&presenter, &QProcess::readyReadStandardOutput,
                         [this] { said += presenter.readAllStandardOutput(); });
    }
    ~Evening()
    {
        presenter.closeWriteChannel();
        if (!presenter.waitForFinished(15000))
            presenter.kill();
        lineup.stop();
        // The session's socket closes on later turns.
        QTest::qWait(500);
    }

    // Launches an event the audience may join and invites a presenter who chooses a screen to share: they
    // are ready to be brought up.
    void launchWithPresenter(const QString& token, LineupSnapshot::Presenter& presenting)
    {
        lineup.start(token);
        QTRY_COMPARE_WITH_TIMEOUT(lineup.state.peek(), LineupModel::State::Live, waitMs);
        lineup.launchEvent("Demo night", true);
        QTRY_VERIFY_WITH_TIMEOUT(lineup.event.peek(), waitMs);
        QCOMPARE(Test::awaitTask(lineup.addPresenter("carol@example.org"), 15s),
                 std::optional<LineupModel::InviteOutcome>(LineupModel::Added{}));
        QTRY_VERIFY_WITH_TIMEOUT(presenterWith(lineup, "carol@example.org"), waitMs);
        presenting = *presenterWith(lineup, "carol@example.org");

        presenter.start(QStringLiteral(ZADIZO_NODE),
                        {QStringLiteral(ZADIZO_PRESENT_SCRIPT), presenting.link});
        QTRY_VERIFY_WITH_TIMEOUT(said.contains("sharing"), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(presenterWith(lineup, "carol@example.org")->status,
                                  LineupSnapshot::Presenter::Status::ready, waitMs);
    }
};

} // namespace

// A presenter's screen, shared from the service's presenter page in a browser, reaches the venue's page in
// the real web engine through the real service, the lineup session and the stream model.
class TestVenueStreamCall : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    // One host for each case, so that each launches an event of its own.
    QString m_token;
    QString m_venueToken;

    // Two pictures of the view half a second apart: something shows, and it moves.
    void verifyMoving(QWidget& view, const QString& keepAs = {})
    {
        QImage first;
        QImage second;
        QTRY_VERIFY_WITH_TIMEOUT(
            (first = view.grab().toImage(), QTest::qWait(500), second = view.grab().toImage(),
             lit(first) > first.width() * first.height() / 10 && changed(first, second) > 100),
            waitMs);
        if (!keepAs.isEmpty())
            keep(second, keepAs);
    }
    static void keep(const QImage& image, const QString& name)
    {
        const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + "/" + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.addHost("bo@example.org", "Bo Host", "correct horse"));
        QVERIFY(m_server.start());
        m_token = m_server.signIn("ann@example.org", "correct horse");
        m_venueToken = m_server.signIn("bo@example.org", "correct horse");
        QVERIFY(!m_token.isEmpty() && !m_venueToken.isEmpty());
    }

    void aSharedScreenPlaysAndComesBackAfterThePageDies()
    {
        Evening evening(m_server);
        LineupSnapshot::Presenter carol;
        evening.launchWithPresenter(m_token, carol);
        if (QTest::currentTestFailed())
            return;
        auto& stream = evening.stream;

        VenueStreamView view(stream);
        view.resize(640, 360);
        view.show();
        evening.lineup.bringUp(carol.id);
        QTRY_COMPARE_WITH_TIMEOUT(stream.feed.peek(), Feed::playing, waitMs);
        verifyMoving(view, "venue-stream-webrtc.png");

        // The page's render process dies: the picture goes, the page loads again, and the presenter's next
        // call plays on it.
        auto* page = dynamic_cast<WebVenuePage&>(stream.view()).widget()->page();
        const qint64 renderer = page->renderProcessPid();
        QVERIFY(renderer > 0);
        QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stream.feed.peek(), Feed::off, waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0 && page->renderProcessPid() != renderer,
                                 waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(stream.feed.peek(), Feed::playing, recallMs);
        verifyMoving(view);
    }

    // The venue window itself: the presenter's picture under the corner join mark, then under the join card,
    // and a window made anew shows the page that already runs.
    void theVenueWindowShowsThePresenterWithTheJoinMarkThenTheCard()
    {
        Evening evening(m_server);
        Test::PanelModels panel(evening.lineup, evening.stream, Clock::system());
        NameCardModel nameCard(8s);
        panel.displays.set({{1, "Built-in", QRect(0, 0, 1280, 800), true, false},
                            {2, "Projector", QRect(1280, 0, 960, 540), false, false}});
        VenueWindowController window(panel.displays, [&] {
            return new VenueRoot(
                evening.lineup, panel.capture, evening.stream, panel.model, nameCard,
                [&](QWidget* parent) { return new VenueStreamView(evening.stream, parent); });
        });
        window.sync(2, false);
        QVERIFY(window.window());

        LineupSnapshot::Presenter carol;
        evening.launchWithPresenter(m_venueToken, carol);
        if (QTest::currentTestFailed())
            return;
        evening.lineup.bringUp(carol.id);
        QTRY_COMPARE_WITH_TIMEOUT(evening.stream.feed.peek(), Feed::playing, waitMs);
        verifyMoving(*window.window(), "venue-window-live-join-mark.png");
        const QSizeF size = window.window()->size();
        QPainterPath disc;
        disc.addEllipse(JoinMark::discRect(size).adjusted(2, 2, -2, -2));
        const Greys mark = greysIn(window.window()->grab().toImage(), disc);
        QVERIFY2(mark.grey > 0.95 && mark.ink > 0.1, "the ring stands over the picture");

        panel.model.showJoin();
        QTest::qWait(600);
        const QImage card = window.window()->grab().toImage();
        keep(card, "venue-window-join-card.png");
        QPainterPath cardArea;
        cardArea.addRect(JoinCard::layout(evening.lineup.event.peek()->joinCode, "30s", size)
                             .card.adjusted(20, 20, -20, -20));
        QVERIFY2(greysIn(card, cardArea).grey > 0.95, "the card is drawn over the picture");
        QPainterPath above;
        above.addRect(QRectF(0, 0, size.width(), JoinCard::layout({}, "30s", size).card.top() - 2));
        QCOMPARE(greysIn(card, above).ink, 0.0);

        window.sync(std::nullopt, false);
        QVERIFY(!window.window());
        window.sync(2, false);
        panel.model.hideJoin();
        verifyMoving(*window.window());
    }
};

ZADIZO_WEBENGINE_TEST_MAIN(TestVenueStreamCall)

#include "TestVenueStreamCall.moc"
