#include "CapturePattern.h"
#include "Features/Venue/CaptureBackends.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/PortalCaptureBackend.h"
#include "Features/Venue/ScreenCaptureView.h"
#include "PrivateBus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <signal.h>

#include <cstring>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

const QSize output(1920, 1080);

// The pattern as a Wayland client of the compositor, full screen on its one output.
QProcessEnvironment waylandClient()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.insert("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    environment.remove("DISPLAY");
    return environment;
}

// A process of the test environment, by the name it was started under.
pid_t environmentProcess(const QString& name)
{
    QFile pids(QFileInfo(qEnvironmentVariable("ZADIZO_TESTENV")).dir().filePath("pids"));
    if (!pids.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : pids.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.value(0) == name.toUtf8())
            return fields.value(1).toInt();
    }
    return 0;
}

// PipeWire's video sources: the portal's cast is one while it runs.
int videoSources()
{
    QProcess dump;
    dump.start("pw-dump", {});
    dump.waitForFinished(10000);
    return int(dump.readAllStandardOutput().count("\"media.class\": \"Video/Source\""));
}

} // namespace

// Capture through the desktop portal in a Wayland session of its own: sway without a GPU, one 1920x1080
// output, PipeWire, and the portal's wlroots backend, whose picker shares that output at once (or declines
// while the decline file exists). The picture comes from another process that draws as a Wayland client.
class TestScreenCaptureOnWayland : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void theSessionChoosesTheBackend_data();
    void theSessionChoosesTheBackend();
    void pickedDisplayShowsWhatTheCompositorDraws();
    // Last: it ends the environment's portal.
    void declinedOrRefusedPickLeavesTheCaptureUntilTheDesktopEndsIt();

private:
    bool waitForPicker();
    qint64 latestChange() const { return m_capture->layer.frame().changedAt; }

    std::unique_ptr<CaptureBackend> m_backend;
    PortalCaptureBackend* m_portal = nullptr;
    std::unique_ptr<MyScreenCapture> m_capture;
};

void TestScreenCaptureOnWayland::init()
{
    m_backend = makeCaptureBackend({});
    m_portal = dynamic_cast<PortalCaptureBackend*>(m_backend.get());
    QVERIFY(m_portal);
    m_capture = std::make_unique<MyScreenCapture>(*m_backend);
}

void TestScreenCaptureOnWayland::cleanup()
{
    QFile::remove(qEnvironmentVariable("ZADIZO_SCREENCAST_DECLINE"));
    m_capture->stop();
    QTest::qWait(50);
    m_capture.reset();
    m_backend.reset();
}

bool TestScreenCaptureOnWayland::waitForPicker()
{
    QTest::qWait(50);
    return QTest::qWaitFor([this] { return !m_portal->picking(); }, 10000);
}

void TestScreenCaptureOnWayland::theSessionChoosesTheBackend_data()
{
    QTest::addColumn<bool>("wayland");
    QTest::addColumn<bool>("portal");
    QTest::addColumn<bool>("choosesPortal");
    QTest::newRow("wayland session with the portal") << true << true << true;
    QTest::newRow("wayland session without it") << true << false << false;
    QTest::newRow("x11 session with the portal") << false << true << false;
}

void TestScreenCaptureOnWayland::theSessionChoosesTheBackend()
{
    QFETCH(bool, wayland);
    QFETCH(bool, portal);
    QFETCH(bool, choosesPortal);
    const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (!wayland) {
        qunsetenv("XDG_SESSION_TYPE");
        qunsetenv("WAYLAND_DISPLAY");
    }
    PrivateBus bare;
    const auto backend =
        makeCaptureBackend({}, portal ? QDBusConnection::sessionBus() : bare.connection());
    qputenv("XDG_SESSION_TYPE", sessionType);
    qputenv("WAYLAND_DISPLAY", display);
    QCOMPARE(dynamic_cast<PortalCaptureBackend*>(backend.get()) != nullptr, choosesPortal);
    QCOMPARE(dynamic_cast<X11CaptureBackend*>(backend.get()) != nullptr, !choosesPortal);
}

void TestScreenCaptureOnWayland::pickedDisplayShowsWhatTheCompositorDraws()
{
    PatternProcess pattern("A Wayland application", waylandClient());
    QVERIFY(pattern.ready);
    ScreenCaptureView view(m_capture->layer);
    view.resize(960, 600);
    view.show();

    for (int round = 0; round < 2; ++round) {
        m_capture->pick();
        QTRY_VERIFY_WITH_TIMEOUT(m_capture->active.peek(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_capture->layer.frame().image.isNull(), 10000);
        QCOMPARE(m_capture->layer.frame().image.size(), output);
        QTRY_VERIFY_WITH_TIMEOUT(showsPattern(m_capture->layer.frame().image, QPoint(0, 0), output), 5000);
        QCOMPARE(videoSources(), 1);
        // The strip along the bottom changes: frames keep coming.
        const qint64 before = latestChange();
        QTRY_VERIFY_WITH_TIMEOUT(latestChange() > before, 5000);

        if (round == 0) {
            // In a 960x600 view the 1920x1080 picture is 960x540, between bars of 30.
            QTest::qWait(100);
            const QImage shown = view.grab().toImage();
            QCOMPARE(shown.pixelColor(480, 10), QColor(Qt::black));
            QVERIFY(showsPattern(shown, QPoint(0, 30), QSize(960, 540)));
            const QString out = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
            QVERIFY(shown.save(out + "/venue-capture-portal.png"));
        }

        // Stopping removes the picture and ends the cast on the desktop's side too.
        m_capture->stop();
        QVERIFY(!m_capture->active.peek());
        QVERIFY(m_capture->layer.frame().image.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(videoSources(), 0, 5000);
    }
}

void TestScreenCaptureOnWayland::declinedOrRefusedPickLeavesTheCaptureUntilTheDesktopEndsIt()
{
    PatternProcess pattern("A Wayland application", waylandClient());
    QVERIFY(pattern.ready);
    m_capture->pick();
    QTRY_VERIFY_WITH_TIMEOUT(m_capture->active.peek() && !m_capture->layer.frame().image.isNull(), 10000);
    auto stillCapturing = [this] {
        const qint64 before = latestChange();
        return m_capture->active.peek() &&
               QTest::qWaitFor([&] { return latestChange() > before; }, 5000) &&
               showsPattern(m_capture->layer.frame().image, QPoint(0, 0), output);
    };

    // The host declines in the portal's picker.
    QFile decline(qEnvironmentVariable("ZADIZO_SCREENCAST_DECLINE"));
    QVERIFY(decline.open(QIODevice::WriteOnly));
    decline.close();
    m_capture->pick();
    QVERIFY(waitForPicker());
    QVERIFY(stillCapturing());
    QFile::remove(decline.fileName());

    // The portal is gone: the pick fails, and the cast already under way does not need it.
    const pid_t portal = environmentProcess("portal");
    QVERIFY(portal > 0);
    QCOMPARE(::kill(portal, SIGKILL), 0);
    QTest::qWait(200);
    m_capture->pick();
    QVERIFY(waitForPicker());
    QVERIFY(stillCapturing());

    // The desktop ends the cast, its PipeWire node going away: the capture stops as if the host had stopped it.
    // The wlroots portal has no stop control and keeps a cast of a display turned off, so it is ended here.
    const pid_t castingPortal = environmentProcess("xdpw");
    QVERIFY(castingPortal > 0);
    QCOMPARE(::kill(castingPortal, SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!m_capture->active.peek(), 10000);
    QVERIFY(m_capture->layer.frame().image.isNull());
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--pattern-window") == 0)
        return runPatternWindow(argc, argv);
    QApplication app(argc, argv);
    TestScreenCaptureOnWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestScreenCaptureOnWayland.moc"
