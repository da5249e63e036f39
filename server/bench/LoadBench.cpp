// Load run on loopback: hosts with a running event and a socket each, commands at a fixed total rate, in two
// scenarios: many events with a handful of presenters, and a few events of a thousand presenters each.
// Prints, per scenario, the throughput, the delay from a command falling due to its snapshot on the host's
// socket, the delay from its reply to that snapshot (negative when the snapshot came first), the service's
// CPU time per command and its peak memory.
#include "Database.h"
#include "Secrets.h"
#include "Sessions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Zadizo;

namespace {

// One load to run. The rate counts commands per second over all hosts together, so more events
// mean fewer commands for each host.
struct Scenario
{
    const char* name;
    int events;
    int presenters;
    int rate;
    int seconds;
};

struct Command
{
    QByteArray method;
    QString path;
    QByteArray body;
    qint64 dueNs = 0;
};

// What one run measured. Each command completed while measuring adds one entry to all three delay
// lists; failed and unfinished commands add none and appear in the counters.
struct Figures
{
    std::vector<double> dueToSnapshotMs;
    std::vector<double> sentToSnapshotMs;
    std::vector<double> replyToSnapshotMs;
    int due = 0;
    int done = 0;
    int queued = 0;
    int errors = 0;
    int unfinished = 0;
};

// One host as the app drives it: one command at a time, the next queued behind it, each done once its reply
// and the snapshot after it have arrived.
struct HostRun
{
    int index = 0;
    QString token;
    std::unique_ptr<QWebSocket> socket;
    std::unique_ptr<QTcpSocket> http;
    // Reply bytes not yet used up; a reply may arrive in several pieces.
    QByteArray received;
    QString firstPresenter;
    // When each command that waits behind the one in flight fell due; each is built when it is sent.
    std::deque<qint64> waiting;
    bool busy = false;
    qint64 dueNs = 0;
    qint64 sentNs = 0;
    // -1 means not arrived yet, here and in snapshotNs; a command is done when both are 0 or more.
    qint64 replyNs = -1;
    qint64 snapshotNs = -1;
    int step = 0;
    int added = 0;
    bool opened = false;
};

// The first presenter's id, found without parsing the whole frame.
QString firstPresenterId(const QString& frame)
{
    const qsizetype list = frame.indexOf(QLatin1String("\"presenters\":["));
    if (list < 0)
        return {};
    const qsizetype key = frame.indexOf(QLatin1String("\"id\":\""), list);
    // A closing bracket ahead of the first id means the list is empty, and the id found belongs to
    // something later in the frame.
    const qsizetype close = frame.indexOf(u']', list);
    if (key < 0 || (close >= 0 && close < key))
        return {};
    // The key text "id":" is 6 characters long, so the id starts 6 past its beginning and runs to
    // the next quote.
    const qsizetype start = key + 6;
    return frame.mid(start, frame.indexOf(u'"', start) - start);
}

qint64 peakKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // A line such as "VmHWM:   20480 kB" loses its 6-character label and the padding, and the
        // part before the space gives 20480. Without such a line the result is -1.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// User and system CPU time of a process so far, in milliseconds.
double cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The process name stands in parentheses and may itself hold spaces or brackets, so the split
    // begins after the last closing one. The list then starts at the state, the third field of the
    // line, which puts user and system time, the 14th and 15th, at 11 and 12.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Both times are in clock ticks: at 100 ticks a second, 250 ticks come to 2500 ms.
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000.0 /
           double(::sysconf(_SC_CLK_TCK));
}

double percentile(const std::vector<double>& sorted, double p)
{
    // Expects ascending order and rounds the rank down: for 200 samples and p 0.99, 0.99 * 199 is
    // 197.01, so entry 197 is taken. No samples give 0.
    return sorted.empty() ? 0.0 : sorted[size_t(p * double(sorted.size() - 1))];
}

bool seed(const QString& path, const Scenario& s, std::vector<std::unique_ptr<HostRun>>& hosts)
{
    QString error;
    // The database object is local, so it is gone before runScenario() starts the service on the
    // same file.
    std::unique_ptr<Database> db = Database::open(path, &error);
    if (!db) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // Straight into the store: no password is ever checked, and the lineups are there before the service.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Sessions sessions(*db);
    // One transaction for all rows saves a commit per row, which counts with thousands of
    // presenters.
    Transaction tx(*db);
    for (int i = 0; i < s.events; ++i) {
        QSqlQuery q =
            db->run("INSERT INTO hosts (email, name, password_hash, access, created_at) VALUES (?, ?, "
                    "'-', 1, 0) RETURNING id",
                    {QStringLiteral("host%1@load.test").arg(i), QStringLiteral("Host %1").arg(i)});
        q.next();
        const qint64 hostId = q.value(0).toLongLong();
        // Ends the RETURNING statement before more is written through the same database.
        q.finish();
        auto h = std::make_unique<HostRun>();
        h->index = i;
        // The plain token has to be kept here, as the store holds just its digest and the host
        // needs it for its socket and its commands.
        h->token = sessions.issue(hostId, now);
        hosts.push_back(std::move(h));
        const QString eventId = Secrets::id();
        // Every event is live from the start, with ends_by three hours ahead and cap_at twelve.
        // The join code is padded to stay unique and even in length: host 7 gets L00007.
        db->run("INSERT INTO events (id, host_id, name, status, audience_joining, join_code, created_at, "
                "launched_at, ends_by, cap_at) VALUES (?, ?, ?, 'live', 1, ?, ?, ?, ?, ?)",
                {eventId, hostId, QStringLiteral("Load %1").arg(i),
                 QStringLiteral("L%1").arg(i, 5, 10, QChar('0')), now, now, now + 3 * 3600 * 1000LL,
                 now + 12 * 3600 * 1000LL});
        // Positions count from 1. With no presenters the loop adds nothing and the lineup starts
        // empty.
        for (int p = 0; p < s.presenters; ++p)
            db->run(
                "INSERT INTO presenters (id, event_id, email, status, link_token, position) VALUES (?, ?, ?, "
                "'invited', ?, ?)",
                {Secrets::id(), eventId, QStringLiteral("p%1-%2@load.test").arg(i).arg(p), Secrets::token(),
                 p + 1});
    }
    return tx.commit();
}

bool runScenario(const Scenario& s)
{
    // Declared before the service process, so it is destroyed after it and the files are not
    // removed under a running service.
    QTemporaryDir dir;
    const QString dbPath = dir.filePath("load.sqlite");
    std::vector<std::unique_ptr<HostRun>> hosts;
    if (!seed(dbPath, s, hosts))
        return false;

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString portFile = dir.filePath("port");
    // Port 0 lets the system pick a free port; the service writes the one it got to the port file,
    // which the timer below reads.
    server.start(QStringLiteral(ZADIZO_SERVER_PATH),
                 {"serve", "--listen", "127.0.0.1:0", "--database", dbPath, "--port-file", portFile});
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    quint16 port = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            port = quint16(f.readAll().trimmed().toUInt());
        // A missing or empty file leaves port at 0 and the next tick looks again, for up to 20
        // seconds.
        if (port != 0 || clock.elapsed() > 20000)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    poll.stop();
    if (port == 0) {
        std::fprintf(stderr, "the service did not start\n");
        return false;
    }

    Figures fig;
    bool measuring = false;
    int open = 0;
    const auto finished = [&](HostRun& h) { return h.replyNs >= 0 && h.snapshotNs >= 0; };
    // Declared ahead of its body because complete() calls it, and the socket handlers set up below
    // need both.
    std::function<void(HostRun&)> sendNext;

    // Run by whichever of reply and snapshot arrives second. It records the delays, frees the host
    // and sends what waits behind.
    const auto complete = [&](HostRun& h) {
        if (measuring) {
            ++fig.done;
            fig.dueToSnapshotMs.push_back(double(h.snapshotNs - h.dueNs) / 1e6);
            fig.sentToSnapshotMs.push_back(double(h.snapshotNs - h.sentNs) / 1e6);
            fig.replyToSnapshotMs.push_back(double(h.snapshotNs - h.replyNs) / 1e6);
        }
        h.busy = false;
        sendNext(h);
    };

    for (auto& hp : hosts) {
        // Refers to the HostRun on the heap, so the handlers that capture it still reach the same
        // host after the loop has moved on.
        HostRun& h = *hp;
        h.socket = std::make_unique<QWebSocket>();
        QObject::connect(h.socket.get(), &QWebSocket::textMessageReceived, h.socket.get(),
                         [&](const QString& t) {
                             // Taken before the frame is looked at, so the bench's own parsing
                             // does not count as delay.
                             const qint64 at = clock.nsecsElapsed();
                             // The prefix test spares a full parse of a large frame when the type
                             // is its first key; otherwise the parse decides, and frames of other
                             // types are dropped.
                             if (!t.startsWith(QLatin1String("{\"type\":\"lineup.snapshot\"")) &&
                                 QJsonDocument::fromJson(t.toUtf8()).object().value("type") !=
                                     QLatin1String("lineup.snapshot"))
                                 return;
                             h.firstPresenter = firstPresenterId(t);
                             // The first snapshot marks the host as ready; the run starts when all
                             // hosts have had theirs.
                             if (!h.opened) {
                                 h.opened = true;
                                 ++open;
                             }
                             // Just the first snapshot after a command was sent is timed. Later
                             // ones, or those arriving while the host is idle, merely refresh
                             // firstPresenter.
                             if (h.busy && h.snapshotNs < 0) {
                                 h.snapshotNs = at;
                                 if (finished(h))
                                     complete(h);
                             }
                         });
        QObject::connect(h.socket.get(), &QWebSocket::disconnected, h.socket.get(), [&] {
            // A socket lost during the run is an error; the closing at the end comes after
            // measuring is switched off and is not counted.
            if (measuring)
                ++fig.errors;
        });
        QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/v3/host/socket").arg(port)));
        req.setRawHeader("Authorization", "Bearer " + h.token.toUtf8());
        h.socket->open(req);

        // A kept-alive connection of the host's own; the service answers with a length every time.
        h.http = std::make_unique<QTcpSocket>();
        h.http->connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(h.http.get(), &QTcpSocket::readyRead, h.http.get(), [&] {
            h.received += h.http->readAll();
            const qsizetype headEnd = h.received.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = h.received.left(headEnd);
            // Header names may come in any case, so a lower-cased copy is searched. The name with
            // its colon is 15 characters, and the value runs to the end of that line; without the
            // header the body counts as empty.
            const qsizetype at = head.toLower().indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            // The 4 is the blank line between head and body. Until the whole body is in, nothing
            // is consumed and the next read starts over from the buffer.
            if (h.received.size() < headEnd + 4 + length)
                return;
            const bool ok = head.startsWith("HTTP/1.1 200");
            if (!ok) {
                std::fprintf(stderr, "host %d: %s\n", h.index,
                             h.received.left(headEnd + 4 + length).constData());
                if (measuring)
                    ++fig.errors;
            }
            // Takes off exactly this reply, so the buffer starts at the next one.
            h.received.remove(0, headEnd + 4 + length);
            h.replyNs = clock.nsecsElapsed();
            // A refused command may bring no snapshot, so the host is freed at once instead of
            // waiting for one. It counts as an error, not as done.
            if (!ok) {
                h.busy = false;
                sendNext(h);
            } else if (finished(h)) {
                complete(h);
            }
        });
    }

    // The cycle a host runs through: invite, bring up the first, end the act, extend, remove the first.
    const auto nextCommand = [&](HostRun& h, qint64 dueNs) {
        const auto json = [](const QJsonObject& o) {
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        // The step moves on with each command built, even one that then fails, so a host's sixth
        // command is an invitation again. A cycle invites one presenter and removes one.
        switch (h.step++ % 5) {
        case 0:
            return Command{
                "POST", "/v3/host/presenters",
                json({{"email", QStringLiteral("new%1-%2@load.test").arg(h.index).arg(h.added++)}}), dueNs};
        case 1:
            return Command{"POST", "/v3/host/bring-up", json({{"presenterId", h.firstPresenter}}), dueNs};
        case 2:
            return Command{"POST", "/v3/host/end", {}, dueNs};
        case 3:
            return Command{"POST", "/v3/host/event/extend", json({{"minutes", 1}}), dueNs};
        default:
            return Command{"DELETE", "/v3/host/presenters/" + h.firstPresenter, {}, dueNs};
        }
    };

    sendNext = [&](HostRun& h) {
        // Calling this at any time is harmless: a busy host keeps its queue, and complete() or a
        // failed reply calls again.
        if (h.busy || h.waiting.empty())
            return;
        // Built when it is sent, from the lineup the host has by then, as the app would.
        const Command c = nextCommand(h, h.waiting.front());
        h.waiting.pop_front();
        QByteArray request = c.method + ' ' + c.path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                             "Authorization: Bearer " + h.token.toUtf8() + "\r\n";
        if (!c.body.isEmpty())
            request +=
                "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(c.body.size()) +
                "\r\n";
        request += "\r\n" + c.body;
        // The marks are cleared before the request is written, so the handlers can fill them for
        // this command alone. dueNs keeps the scheduled time, which makes the wait behind a busy
        // host part of the due-to-snapshot delay.
        h.busy = true;
        h.dueNs = c.dueNs;
        h.sentNs = clock.nsecsElapsed();
        h.replyNs = -1;
        h.snapshotNs = -1;
        h.http->write(request);
    };

    QTimer wait;
    QObject::connect(&wait, &QTimer::timeout, &loop, [&] {
        // The 60 seconds count from the start of the service, not from here.
        if (open == s.events || clock.elapsed() > 60000)
            loop.quit();
    });
    wait.start(20);
    loop.exec();
    wait.stop();
    if (open < s.events) {
        std::fprintf(stderr, "only %d of %d host sockets opened\n", open, s.events);
        return false;
    }

    // At 100 commands a second the period is 10,000,000 ns, or 10 ms, and 30 seconds make 3000
    // commands.
    const qint64 periodNs = 1000000000LL / s.rate;
    const qint64 total = qint64(s.rate) * s.seconds;
    // Read once all sockets are open, so the service's start-up and the handshakes stay out of the
    // CPU figure.
    const double cpuBefore = cpuMs(server.processId());
    measuring = true;
    const qint64 startNs = clock.nsecsElapsed();
    qint64 issued = 0;
    size_t cursor = 0;
    // Fires when the next command falls due; nothing spins between commands.
    QTimer tick;
    tick.setSingleShot(true);
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        // Due times are reckoned from startNs, not from the last tick, so lateness does not add
        // up. A tick that comes 25 ms in, at a 10 ms period, issues the commands due at 0, 10 and
        // 20 ms together.
        while (issued < total && startNs + issued * periodNs <= now) {
            // Hosts take turns: 10 hosts at 100 commands a second get one each every 100 ms.
            HostRun& h = *hosts[cursor++ % hosts.size()];
            const qint64 due = startNs + issued * periodNs;
            ++issued;
            ++fig.due;
            // Looked at before the command joins the queue, or it would count itself as waiting.
            if (h.busy || !h.waiting.empty())
                ++fig.queued;
            h.waiting.push_back(due);
            sendNext(h);
        }
        if (issued < total)
            tick.start(
                int(std::max<qint64>(0, (startNs + issued * periodNs - clock.nsecsElapsed()) / 1000000)));
        else
            loop.quit();
    });
    tick.start(0);
    loop.exec();
    const qint64 endIssueNs = clock.nsecsElapsed();

    // Commands that wait behind a busy host go out as their turn comes.
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, &loop, [&] {
        const bool idle = std::all_of(hosts.begin(), hosts.end(),
                                      [](const auto& h) { return !h->busy && h->waiting.empty(); });
        // Hosts get 10 seconds to work off their queues; what is left then counts as unfinished.
        if (idle || clock.nsecsElapsed() - endIssueNs > 10000000000LL)
            loop.quit();
    });
    drain.start(5);
    loop.exec();
    drain.stop();
    // CPU time and peak memory must be read while the service still runs, since its /proc entry
    // goes with it.
    const double cpuAfter = cpuMs(server.processId());
    for (auto& h : hosts)
        fig.unfinished += int(h->waiting.size()) + (h->busy ? 1 : 0);
    const qint64 peak = peakKb(server.processId());
    measuring = false;
    for (auto& h : hosts)
        h->socket->close();
    server.terminate();
    server.waitForFinished(10000);

    // Each list is sorted by itself, so the same index no longer means the same command in all
    // three. percentile(), front() and back() below rely on the order.
    for (auto* v : {&fig.dueToSnapshotMs, &fig.sentToSnapshotMs, &fig.replyToSnapshotMs})
        std::sort(v->begin(), v->end());
    const double elapsed = double(endIssueNs - startNs) / 1e9;
    std::printf("== %s: %d events of %d presenters, one host socket each, %d commands/s for %d s\n", s.name,
                s.events, s.presenters, s.rate, s.seconds);
    std::printf("commands: %d due, %d done, %d queued behind a busy host, %d errors, %d unfinished\n",
                fig.due, fig.done, fig.queued, fig.errors, fig.unfinished);
    std::printf("throughput: %.1f commands/s\n", double(fig.done) / elapsed);
    std::printf("due to snapshot: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                percentile(fig.dueToSnapshotMs, 0.50), percentile(fig.dueToSnapshotMs, 0.99),
                fig.dueToSnapshotMs.empty() ? 0.0 : fig.dueToSnapshotMs.back());
    std::printf("request sent to snapshot: p50 %.2f ms, p99 %.2f ms\n",
                percentile(fig.sentToSnapshotMs, 0.50), percentile(fig.sentToSnapshotMs, 0.99));
    std::printf("reply to snapshot: min %.2f ms, p50 %.2f ms, p99 %.2f ms\n",
                fig.replyToSnapshotMs.empty() ? 0.0 : fig.replyToSnapshotMs.front(),
                percentile(fig.replyToSnapshotMs, 0.50), percentile(fig.replyToSnapshotMs, 0.99));
    std::printf("service CPU: %.2f ms per command\n", fig.done > 0 ? (cpuAfter - cpuBefore) / fig.done : 0.0);
    std::printf("service peak memory: %.1f MiB\n", double(peak) / 1024.0);
    // Slow answers do not fail a run; errors and unfinished commands do.
    return fig.errors == 0 && fig.unfinished == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto flag = [&](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        // A flag that is missing or stands last without a value gives the fallback; a value that
        // is no number gives 0.
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    // Done before any scenario, since seeding draws ids and tokens from Secrets.
    if (!Secrets::init())
        return 1;
    const int rate = flag("--rate", 100);
    const int seconds = flag("--seconds", 30);
    const std::vector<Scenario> scenarios{
        {"many small lineups", flag("--events", 200), 0, rate, seconds},
        {"large lineups", flag("--large-events", 10), flag("--presenters", 1000), rate, seconds},
    };
    bool ok = true;
    // A scenario of no events is left out (--events 0, --large-events 0).
    for (const Scenario& s : scenarios) {
        // runScenario() stands left of the &&, so a failed scenario does not keep the next from
        // running.
        if (s.events > 0)
            ok = runScenario(s) && ok;
    }
    return ok ? 0 : 1;
}
