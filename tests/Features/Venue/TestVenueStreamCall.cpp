#include "AwaitTask.h"
#include "Features/Lineup/LineupAPIAdapter.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Lineup/LineupSocketAdapter.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/VenueStreamView.h"
#include "Features/Venue/WebVenuePage.h"
#include "ServerProcess.h"
#include "WebEngineTestMain.h"

#include <QDir>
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

// How many pixels are not black, and how many differ between two pictures of the same size.
int lit(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 16;
    return count;
}

int changed(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

// A presenter's screen, shared from the service's presenter page in a browser, reaches the venue's page in
// the real web engine through the real service, the lineup session and the stream model.
class TestVenueStreamCall : public QObject
{
    Q_OBJECT

    ServerProcess m_server;
    QString m_token;

    // Two pictures of the view half a second apart: something shows, and it moves.
    void verifyMoving(QWidget& view, const QString& keepAs = {})
    {
        QImage first;
        QImage second;
        QTRY_VERIFY_WITH_TIMEOUT(
            (first = view.grab().toImage(), QTest::qWait(500), second = view.grab().toImage(),
             lit(first) > first.width() * first.height() / 10 && changed(first, second) > 100),
            waitMs);
        if (!keepAs.isEmpty()) {
            const QString dir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
            QDir().mkpath(dir);
            QVERIFY(second.save(dir + "/" + keepAs));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.addHost("ann@example.org", "Ann Host", "correct horse"));
        QVERIFY(m_server.start());
        m_token = m_server.signIn("ann@example.org", "correct horse");
        QVERIFY(!m_token.isEmpty());
    }

    void aSharedScreenPlaysAndComesBackAfterThePageDies()
    {
        LineupModel lineup(std::make_shared<LineupSocketAdapter>(LineupSocketService{m_server.url()}),
                           std::make_shared<LineupAPIAdapter>(LineupAPIService(APIClient(m_server.url()))));
        lineup.stageConnected = [] { return true; };
        lineup.macWord = [] { return std::optional(MacWord{.onPower = true, .lidClosed = false}); };
        VenueStreamModel stream(WebVenuePage::factory());
        lineup.onSignal = [&](const QString& raw) { stream.handle(raw); };
        lineup.onLive = [&](const std::optional<QString>& id) { stream.setLive(id); };
        stream.send = [&](const QString& text) { lineup.sendSignal(text); };

        lineup.start(m_token);
        QTRY_COMPARE_WITH_TIMEOUT(lineup.state.peek(), LineupModel::State::Live, waitMs);
        lineup.launchEvent("Demo night", true);
        QTRY_VERIFY_WITH_TIMEOUT(lineup.event.peek(), waitMs);
        QCOMPARE(Test::awaitTask(lineup.addPresenter("carol@example.org"), 15s),
                 std::optional<LineupModel::InviteOutcome>(LineupModel::Added{}));
        QTRY_VERIFY_WITH_TIMEOUT(presenterWith(lineup, "carol@example.org"), waitMs);
        const auto carol = *presenterWith(lineup, "carol@example.org");

        QProcess presenter;
        presenter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        presenter.start(QStringLiteral(ZADIZO_NODE), {QStringLiteral(ZADIZO_PRESENT_SCRIPT), carol.link});
        QByteArray said;
        connect(&presenter, &QProcess::readyReadStandardOutput, this,
                [&] { said += presenter.readAllStandardOutput(); });
        QTRY_VERIFY_WITH_TIMEOUT(said.contains("sharing"), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(presenterWith(lineup, "carol@example.org")->status,
                                  LineupSnapshot::Presenter::Status::ready, waitMs);

        VenueStreamView view(stream);
        view.resize(640, 360);
        view.show();
        lineup.bringUp(carol.id);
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

        presenter.closeWriteChannel();
        if (!presenter.waitForFinished(15000))
            presenter.kill();
        lineup.stop();
        // The session's socket closes on later turns.
        QTest::qWait(500);
    }
};

ZADIZO_WEBENGINE_TEST_MAIN(TestVenueStreamCall)

#include "TestVenueStreamCall.moc"
