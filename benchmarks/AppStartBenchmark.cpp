// Starts the application again and again as a fresh process, signed in from the keyring against a local
// service, and prints the time from the start to the tray icon placed, to the panel on screen and to the
// session restored, and the resident memory five seconds later: with the venue off, and with the venue on
// (the venue window on RIGHT with its web page loaded). Run it in the test environment:
//   scripts/testenv run build-release/benchmarks/bench_app_start
// Each start runs the program's own entry; a hook only watches from inside when things show.

#include "App/AppConfig.h"
#include "App/AppDelegate.h"
#include "App/VedizoDar.h"
#include "Features/Auth/AuthModel.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/WebVenuePage.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/StatusItemController.h"
#include "Platform/System/KeychainSecretStore.h"
#include "ServerProcess.h"
#include "Services/TokenStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Zadizo;

namespace {

// With five starts that all get ready, the median is the third value once they are sorted. A start
// that fails is left out of the figures and not repeated.
constexpr int runs = 5;
constexpr int settleMs = 5000;
// Compared for equality with a display's bounds, so a venue start projects only where a 1920x1080
// display has its left edge at x 1280 and its top at 0.
const QRect right(1280, 0, 1920, 1080);

// The steady clock is not moved by changes of the wall time, and on Linux its count is common to
// all processes. So a time printed by the child can be subtracted from the one its parent took
// before starting it.
qint64 nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void say(const char* what)
{
    // One line per event, such as "tray 1250000000"; start() finds it by the name and the space
    // after it.
    std::printf("%s %lld\n", what, static_cast<long long>(nanosecondsNow()));
    // Standard output is a pipe here and would be held back in a buffer. Without the flush the
    // parent would keep waiting for "ready" while the line sits in the child.
    std::fflush(stdout);
}

// The child: the program itself, watched from inside.
int child(int argc, char** argv, bool venue)
{
    return VedizoDar::main(argc, argv, [venue](AppDelegate& app) {
        auto* look = new QTimer(&app);
        struct Seen
        {
            bool tray = false, panel = false, signedIn = false, projected = false, page = false;
        };
        // Shared because the hook returns long before the timer and the page signal fire; their
        // lambdas hold copies that keep the flags alive.
        auto seen = std::make_shared<Seen>();
        // With the venue off the page counts as loaded from the beginning, which skips the
        // projection below and lets "ready" come without it.
        seen->page = !venue;
        QObject::connect(look, &QTimer::timeout, &app, [&app, look, seen] {
            QWidget* panel = app.panelWindow()->panel();
            const QRect icon = app.statusItem()->tray().geometry();
            // The assignment stands last in the condition, so the flag is set only once the tests
            // before it hold, and the line is printed a single time.
            if (!seen->tray && !icon.isEmpty() && icon.x() > 0 && (seen->tray = true))
                say("tray");
            if (!seen->panel && panel->isVisible() && panel->windowHandle() && panel->windowHandle()->isExposed() &&
                (seen->panel = true))
                say("panel");
            if (!seen->signedIn && std::holds_alternative<AuthModel::SignedIn>(app.auth().state.peek()) &&
                (seen->signedIn = true))
                say("signedin");
            // Projecting waits until the panel has been seen, and its own flag keeps later ticks
            // from doing it again while the page is still loading.
            if (seen->panel && !seen->page && !seen->projected) {
                seen->projected = true;
                for (const auto& display : app.displays().online())
                    if (display.bounds == right)
                        app.venue().project(display.id);
                // A cast to a reference throws std::bad_cast if the stream's view is of another
                // class, rather than giving a null pointer.
                auto* view = dynamic_cast<WebVenuePage&>(app.stream().view()).widget();
                QObject::connect(view, &QWebEngineView::loadFinished, &app, [seen] {
                    seen->page = true;
                    say("venue");
                });
            }
            // The last line the parent waits for. The order in which the four flags were set does
            // not matter.
            if (seen->tray && seen->panel && seen->signedIn && seen->page) {
                look->stop();
                say("ready");
            }
        });
        // Looking every 2 ms means a printed time can lag the real event by about that much.
        look->start(2);
    });
}

// Resident memory in kilobytes of a process (or the part of it in no file: heaps, stacks, our own data) and,
// separately, of its children (the web engine's processes).
qint64 residentKB(qint64 pid, const QByteArray& field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A process that has ended has no status file and counts as 0.
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Walks the process tree downwards: for each direct child it adds the child's own memory and, by
// calling itself, that of the child's descendants. The parent itself is not included. Pages shared
// between processes are counted once for each of them.
qint64 childrenKB(qint64 parent)
{
    qint64 total = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Entries of /proc that are not numbers, such as "self", are no processes of their own.
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // split begins after the last one. From "812 (web (x)) S 790 ..." it leaves "S 790 ...",
        // where field 0 is the state and field 1 the parent, 790.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            total += residentKB(pid) + childrenKB(pid);
    }
    return total;
}

struct Run
{
    // Milliseconds from the start; 0 where the event was not reported, as for the venue when it is
    // off.
    double tray = 0, panel = 0, signedIn = 0, venue = 0;
    qint64 rss = 0, anonymous = 0, children = 0;
};

std::optional<Run> start(const QString& program, bool venue)
{
    QProcess process;
    // Error output goes straight to the terminal, while standard output stays a pipe to be read
    // here.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray said;
    // Taken before the process is created, so the cost of launching it is part of each time.
    const qint64 begun = nanosecondsNow();
    process.start(program, {"--child", venue ? "on" : "off"});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    // Ends when "ready" has come, when the child exits, or when 30 seconds pass without new
    // output. The early returns leave a running child to QProcess, whose destructor kills it.
    while (!said.contains("ready") && process.state() == QProcess::Running)
        if (process.waitForReadyRead(30000))
            said += process.readAllStandardOutput();
        else
            break;
    if (!said.contains("ready"))
        return std::nullopt;
    // Gives the first line of that name in milliseconds after the start: with begun at 1000000000,
    // "tray 1250000000" becomes 250.0.
    const auto at = [&](const char* what) {
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith(QByteArray(what) + ' '))
                return (line.mid(qstrlen(what) + 1).toLongLong() - begun) / 1e6;
        return 0.0;
    };
    Run run{at("tray"), at("panel"), at("signedin"), at("venue")};
    QThread::msleep(settleMs);
    run.rss = residentKB(process.processId());
    run.anonymous = residentKB(process.processId(), "RssAnon:");
    run.children = childrenKB(process.processId());
    ::kill(pid_t(process.processId()), SIGTERM);
    // SIGTERM asks for an orderly end; after 15 seconds without one the process is killed.
    if (!process.waitForFinished(15000))
        process.kill();
    return run;
}

// Needs at least one value. It sorts its own copy, and for an even count takes the upper of the
// two middle values: index 2 of four.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(const char* title, const std::vector<Run>& all, bool venue)
{
    const auto column = [&](auto field) {
        std::vector<double> values;
        for (const Run& run : all)
            values.push_back(double(field(run)));
        return values;
    };
    const auto line = [](const char* what, const std::vector<double>& values, const char* unit) {
        std::printf("  %-34s median %8.1f %s   (min %.1f, max %.1f)\n", what, median(values), unit,
                    *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    };
    std::printf("%s, %zu starts:\n", title, all.size());
    line("start to tray icon placed", column([](const Run& r) { return r.tray; }), "ms");
    line("start to panel on screen", column([](const Run& r) { return r.panel; }), "ms");
    line("start to session restored", column([](const Run& r) { return r.signedIn; }), "ms");
    if (venue)
        line("start to venue page loaded", column([](const Run& r) { return r.venue; }), "ms");
    line("resident memory 5 s later", column([](const Run& r) { return r.rss / 1024.0; }), "MB");
    line("  of it in no file (heap, stacks)", column([](const Run& r) { return r.anonymous / 1024.0; }), "MB");
    line("  and the web engine's processes", column([](const Run& r) { return r.children / 1024.0; }), "MB");
}

} // namespace

int main(int argc, char** argv)
{
    // Decided before the application object below is made, because a child runs the program's
    // entry in its place.
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::strcmp(argv[2], "on") == 0);

    QCoreApplication application(argc, argv);
    Test::ServerProcess server;
    if (!server.addHost("bench@example.org", "Bench Host", "correct horse") || !server.start()) {
        std::fprintf(stderr, "bench_app_start: the service did not start\n");
        return 1;
    }
    const QString token = server.signIn("bench@example.org", "correct horse");
    {
        TokenStore stored(AppConfig::keychainService, AppConfig::keychainAccount,
                          std::make_shared<KeychainSecretStore>());
        bool settled = false;
        stored.save(token);
        stored.whenSettled([&] { settled = true; });
        // Saving finishes through the event loop. The children read the keyring, so none may start
        // before the token has settled there.
        while (!settled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    // Child processes inherit the environment, so this has to be set before the first start.
    qputenv(AppConfig::environmentVariable, server.url().toString().toUtf8());

    for (const bool venue : {false, true}) {
        std::vector<Run> all;
        for (int i = 0; i < runs; ++i) {
            if (const auto run = start(QCoreApplication::applicationFilePath(), venue))
                all.push_back(*run);
            else
                std::fprintf(stderr, "bench_app_start: a start did not get ready\n");
        }
        if (all.empty())
            return 1;
        report(venue ? "Venue on (venue window on RIGHT, web page loaded)" : "Venue off", all, venue);
    }
    return 0;
}
