// Captures a 1920x1080 display whose whole picture changes 60 times a second, for 20 seconds, and draws it
// into a 1920x1080 view; prints frames delivered and drawn per second, the time from the change to the
// painted frame, and the CPU time of the capture thread, of the GUI thread and of the desktop's side.
// It captures through whichever backend the session gets:
//   X11: scripts/testenv run build-release/benchmarks/bench_screen_capture
//        (an X display with a 1920x1080 monitor named RIGHT at 1280,0: the test environment's)
//   the desktop portal: scripts/testenv run --wayland build-release/benchmarks/bench_screen_capture
//        (a Wayland session with one 1920x1080 output; the view stands on the X display, as under XWayland)
// The changing picture carries the time it was drawn, so the time from drawing to painting is measured the
// same way on both.

#include "Features/Venue/CaptureBackends.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/PortalCaptureBackend.h"
#include "Features/Venue/ScreenCaptureView.h"
#include "Features/Venue/X11CaptureBackend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

using namespace Zadizo;

namespace {

constexpr int measuredSeconds = 20;
const QRect displayFrame(1280, 0, 1920, 1080);
// The drawing time, in microseconds of the steady clock, as a row of black and white cells at the top left.
constexpr int stampBits = 48;
constexpr int stampCell = 16;

qint64 nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 microsecondsNow()
{
    return nanosecondsNow() / 1000;
}

void drawStamp(QPainter& painter, qint64 micros)
{
    for (int bit = 0; bit < stampBits; ++bit)
        painter.fillRect(bit * stampCell, 0, stampCell, stampCell, (micros >> bit) & 1 ? Qt::white : Qt::black);
}

std::optional<qint64> readStamp(const QImage& image)
{
    if (image.width() < stampBits * stampCell || image.height() < stampCell)
        return std::nullopt;
    qint64 micros = 0;
    for (int bit = 0; bit < stampBits; ++bit)
        if (qGray(image.pixel(bit * stampCell + stampCell / 2, stampCell / 2)) > 128)
            micros |= qint64(1) << bit;
    return micros;
}

// The other application: a full-screen window on the display that repaints all of it at 60 Hz.
class Source : public QWidget
{
public:
    Source()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        auto* timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this] {
            ++m_tick;
            update();
        });
        timer->start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromHsv((m_tick * 3) % 360, 160, 200));
        const int x = (m_tick * 12) % width();
        painter.fillRect(x, 2 * stampCell, 120, height(), Qt::white);
        drawStamp(painter, microsecondsNow());
    }

private:
    int m_tick = 0;
};

// The view, noting for each newly painted frame how long ago its first change reached the screen.
class TimedView : public ScreenCaptureView
{
public:
    explicit TimedView(CaptureLayer& layer) : ScreenCaptureView(layer), m_frames(layer) {}

    bool measuring = false;
    std::vector<double> latencies;       // ms from the change reaching the capture
    std::vector<double> sourceLatencies; // ms from the source drawing it
    int drawn = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ScreenCaptureView::paintEvent(event);
        const qint64 changedAt = m_frames.frame().changedAt;
        if (!measuring || changedAt == 0 || changedAt == m_lastPainted)
            return;
        m_lastPainted = changedAt;
        ++drawn;
        latencies.push_back((nanosecondsNow() - changedAt) / 1e6);
        if (const std::optional<qint64> stamp = readStamp(m_frames.frame().image))
            if (*stamp > 0 && *stamp <= microsecondsNow())
                sourceLatencies.push_back((microsecondsNow() - *stamp) / 1e3);
    }

private:
    CaptureLayer& m_frames;
    qint64 m_lastPainted = 0;
};

// CPU time (user + system) of what a /proc stat file describes, in seconds.
double cpuSeconds(const QString& statPath)
{
    QFile stat(statPath);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double threadCpuSeconds(const QString& tid)
{
    return cpuSeconds(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
}

std::optional<QString> threadNamed(const QByteArray& name)
{
    for (const QString& tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return tid;
    }
    return std::nullopt;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// CPU time of whole processes of the test environment, by the names it started them under; 0 outside it.
double environmentCpuSeconds(const QStringList& names)
{
    QFile pids(QFileInfo(qEnvironmentVariable("ZADIZO_TESTENV")).dir().filePath(QStringLiteral("pids")));
    if (!pids.open(QIODevice::ReadOnly))
        return 0;
    double seconds = 0;
    for (const QByteArray& line : pids.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (!names.contains(QString::fromUtf8(fields.value(0))))
            continue;
        seconds += cpuSeconds(QStringLiteral("/proc/%1/stat").arg(QString::fromUtf8(fields.value(1))));
    }
    return seconds;
}

// In a Wayland session the source is a client of the compositor, full screen on its output.
int runSource(int argc, char** argv)
{
    const bool wayland = argc > 2 && std::strcmp(argv[2], "wayland") == 0;
    if (wayland)
        qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    Source source;
    if (wayland) {
        source.showFullScreen();
    } else {
        source.setGeometry(displayFrame);
        source.show();
    }
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--source") == 0)
        return runSource(argc, argv);
    QApplication app(argc, argv);

    const std::unique_ptr<CaptureBackend> backend = makeCaptureBackend({});
    auto* x11 = dynamic_cast<X11CaptureBackend*>(backend.get());
    const QString path = x11 ? QStringLiteral("X11") : QStringLiteral("the desktop portal and PipeWire");
    const QStringList desktopSide = x11 ? QStringList{"xvfb"} : QStringList{"sway", "xdpw", "pipewire", "wireplumber"};

    QProcess source;
    source.setProcessChannelMode(QProcess::ForwardedChannels);
    source.start(QCoreApplication::applicationFilePath(), {"--source", x11 ? "x11" : "wayland"});
    source.waitForStarted();

    MyScreenCapture capture(*backend);
    int delivered = 0;
    bool measuring = false;
    QObject::connect(&capture.layer, &CaptureLayer::changed, [&] {
        if (measuring && !capture.layer.frame().image.isNull())
            ++delivered;
    });

    // The view on the left of the display, off its edge where it would overlap the captured display, so the
    // capture never sees itself; it still paints all its 1920x1080 pixels.
    TimedView view(capture.layer);
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.setGeometry(displayFrame.left() - 1920, 0, 1920, 1080);
    view.show();

    QTimer::singleShot(1000, [&] {
        capture.pick();
        // The portal's picker here shares the one output by itself.
        if (!x11)
            return;
        CapturePickerDialog* picker = x11->picker();
        auto* displays = picker->findChild<QListWidget*>("captureDisplays");
        picker->findChild<QTabWidget*>()->setCurrentWidget(displays);
        for (int i = 0; i < displays->count(); ++i)
            if (displays->item(i)->text() == QLatin1String("RIGHT"))
                displays->setCurrentRow(i);
        picker->findChild<QPushButton*>("captureShare")->click();
    });

    double captureStart = 0, guiStart = 0, desktopStart = 0;
    QString captureThread;
    const QString guiThread = QString::number(getpid());
    QElapsedTimer clock;
    QTimer::singleShot(3000, [&] {
        if (!capture.active.peek()) {
            std::fprintf(stderr, "the capture did not start\n");
            app.exit(1);
            return;
        }
        captureThread = threadNamed("zadizo-capture").value_or(QString());
        captureStart = threadCpuSeconds(captureThread);
        guiStart = threadCpuSeconds(guiThread);
        desktopStart = environmentCpuSeconds(desktopSide);
        measuring = view.measuring = true;
        clock.start();
    });
    QTimer::singleShot(3000 + measuredSeconds * 1000, [&] {
        measuring = view.measuring = false;
        const double seconds = clock.elapsed() / 1000.0;
        const double captureCpu = threadCpuSeconds(captureThread) - captureStart;
        const double guiCpu = threadCpuSeconds(guiThread) - guiStart;
        const double desktopCpu = environmentCpuSeconds(desktopSide) - desktopStart;
        std::printf("screen capture through %s of a 1920x1080 display, drawn into a 1920x1080 view, "
                    "for %.1f s\n",
                    qPrintable(path), seconds);
        std::printf("  frames delivered per second   %6.1f\n", delivered / seconds);
        std::printf("  frames drawn per second       %6.1f\n", view.drawn / seconds);
        const char* arrival = x11 ? "damage to painted" : "buffer to painted";
        std::printf("  %s, median     %6.1f ms\n", arrival, percentile(view.latencies, 0.5));
        std::printf("  %s, p99        %6.1f ms\n", arrival, percentile(view.latencies, 0.99));
        std::printf("  drawn to painted, median      %6.1f ms\n", percentile(view.sourceLatencies, 0.5));
        std::printf("  drawn to painted, p99         %6.1f ms\n", percentile(view.sourceLatencies, 0.99));
        std::printf("  capture thread CPU            %6.1f %% of one core\n", 100 * captureCpu / seconds);
        std::printf("  GUI thread CPU                %6.1f %% of one core\n", 100 * guiCpu / seconds);
        std::printf("  both                          %6.1f %% of one core\n",
                    100 * (captureCpu + guiCpu) / seconds);
        std::printf("  desktop side (%s) %.1f %% of one core\n", qPrintable(desktopSide.join(", ")),
                    100 * desktopCpu / seconds);
        capture.stop();
        app.quit();
    });

    const int status = app.exec();
    source.kill();
    source.waitForFinished();
    return status;
}
