// Load run on loopback: many hosts with an event and a socket each, commands at a fixed total rate. Prints
// the throughput, the delay from a command's reply to its snapshot on the host's socket, and the service's
// peak memory.
#include "Database.h"
#include "Secrets.h"
#include "Sessions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Zadizo;

namespace {

struct HostRun
{
    int index = 0;
    QString token;
    std::unique_ptr<QWebSocket> socket;
    QJsonObject last;
    int step = 0;
    int added = 0;
    bool busy = false;
    qint64 sentNs = 0;
    qint64 replyNs = -1;
    qint64 snapshotNs = -1;
};

struct Figures
{
    std::vector<double> delaysMs;
    std::vector<double> roundTripsMs;
    int sent = 0;
    int ok = 0;
    int errors = 0;
    int lost = 0;
};

QString presenterId(const QJsonObject& snapshot, int nth)
{
    const QJsonArray list = snapshot.value("presenters").toArray();
    return nth < list.size() ? list[nth].toObject().value("id").toString() : QString();
}

qint64 peakKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto flag = [&](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const int events = flag("--events", 200);
    const int rate = flag("--rate", 100);
    const int seconds = flag("--seconds", 30);
    if (!Secrets::init())
        return 1;

    QTemporaryDir dir;
    const QString dbPath = dir.filePath("load.sqlite");
    std::vector<std::unique_ptr<HostRun>> hosts;
    {
        // Accounts straight into the store: the password hash is never checked in this run.
        QString error;
        std::unique_ptr<Database> db = Database::open(dbPath, &error);
        if (!db) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        Sessions sessions(*db);
        Transaction tx(*db);
        for (int i = 0; i < events; ++i) {
            QSqlQuery q =
                db->run("INSERT INTO hosts (email, name, password_hash, access, created_at) VALUES (?, ?, "
                        "'-', 1, 0) RETURNING id",
                        {QStringLiteral("host%1@load.test").arg(i), QStringLiteral("Host %1").arg(i)});
            q.next();
            auto h = std::make_unique<HostRun>();
            h->index = i;
            h->token = sessions.issue(q.value(0).toLongLong(), 0);
            hosts.push_back(std::move(h));
        }
        tx.commit();
    }

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString portFile = dir.filePath("port");
    server.start(QStringLiteral(ZADIZO_SERVER_PATH),
                 {"serve", "--listen", "127.0.0.1:0", "--database", dbPath, "--port-file", portFile});
    QElapsedTimer wait;
    wait.start();
    quint16 port = 0;
    while (port == 0 && wait.elapsed() < 20000) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly))
            port = quint16(f.readAll().trimmed().toUInt());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (port == 0) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    QElapsedTimer clock;
    clock.start();
    Figures fig;
    QNetworkAccessManager net;
    bool measuring = false;

    const auto finishCommand = [&](HostRun& h) {
        if (measuring) {
            fig.delaysMs.push_back(double(std::max<qint64>(0, h.snapshotNs - h.replyNs)) / 1e6);
            fig.roundTripsMs.push_back(double(h.snapshotNs - h.sentNs) / 1e6);
        }
        h.busy = false;
    };

    int open = 0;
    for (auto& hp : hosts) {
        HostRun& h = *hp;
        h.socket = std::make_unique<QWebSocket>();
        QObject::connect(h.socket.get(), &QWebSocket::textMessageReceived, h.socket.get(),
                         [&](const QString& text) {
                             const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
                             if (frame.value("type").toString() != QLatin1String("lineup.snapshot"))
                                 return;
                             h.last = frame;
                             if (h.busy && h.snapshotNs < 0) {
                                 h.snapshotNs = clock.nsecsElapsed();
                                 if (h.replyNs >= 0)
                                     finishCommand(h);
                             }
                         });
        QObject::connect(h.socket.get(), &QWebSocket::connected, h.socket.get(), [&] { ++open; });
        QObject::connect(h.socket.get(), &QWebSocket::disconnected, h.socket.get(), [&] {
            if (measuring)
                ++fig.errors;
        });
        QNetworkRequest req(QUrl(QStringLiteral("ws://127.0.0.1:%1/v3/host/socket").arg(port)));
        req.setRawHeader("Authorization", "Bearer " + h.token.toUtf8());
        h.socket->open(req);
    }
    while (open < events && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const auto send = [&](HostRun& h, const QByteArray& method, const QString& path,
                          const QJsonObject& body) {
        QNetworkRequest req(QUrl(base + path));
        req.setRawHeader("Authorization", "Bearer " + h.token.toUtf8());
        QByteArray data;
        if (!body.isEmpty()) {
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            data = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        h.busy = true;
        h.sentNs = clock.nsecsElapsed();
        h.replyNs = -1;
        h.snapshotNs = -1;
        if (measuring)
            ++fig.sent;
        QNetworkReply* reply =
            data.isEmpty() ? net.sendCustomRequest(req, method) : net.sendCustomRequest(req, method, data);
        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [&, reply, method = QByteArray(method), path = QString(path)] {
                reply->deleteLater();
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status != 200) {
                    if (measuring)
                        ++fig.errors;
                    std::fprintf(stderr, "host %d: %s %s -> %d %s\n", h.index, method.constData(),
                                 qPrintable(path), status, reply->readAll().constData());
                    h.busy = false;
                    return;
                }
                if (measuring)
                    ++fig.ok;
                h.replyNs = clock.nsecsElapsed();
                if (h.snapshotNs >= 0)
                    finishCommand(h);
            });
    };

    // Every host launches its event first.
    for (auto& hp : hosts)
        send(*hp, "POST", "/v3/host/event/launch",
             {{"name", QStringLiteral("Load %1").arg(hp->index)}, {"audienceJoining", true}});
    while (std::any_of(hosts.begin(), hosts.end(), [](auto& h) { return h->busy; }) &&
           clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // The cycle a host runs through: invite, bring up, end the act, extend, remove.
    const auto nextCommand = [&](HostRun& h) {
        switch (h.step++ % 5) {
        case 0:
            send(h, "POST", "/v3/host/presenters",
                 {{"email", QStringLiteral("p%1-%2@load.test").arg(h.index).arg(h.added++)}});
            break;
        case 1:
            send(h, "POST", "/v3/host/bring-up", {{"presenterId", presenterId(h.last, 0)}});
            break;
        case 2:
            send(h, "POST", "/v3/host/end", {});
            break;
        case 3:
            send(h, "POST", "/v3/host/event/extend", {{"minutes", 1}});
            break;
        default:
            send(h, "DELETE", "/v3/host/presenters/" + presenterId(h.last, 0), {});
            break;
        }
    };

    measuring = true;
    const qint64 startNs = clock.nsecsElapsed();
    const qint64 periodNs = 1000000000LL / rate;
    const qint64 total = qint64(rate) * seconds;
    qint64 issued = 0;
    size_t cursor = 0;
    int skipped = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 due = std::min(total, (clock.nsecsElapsed() - startNs) / periodNs + 1);
        while (issued < due) {
            HostRun& h = *hosts[cursor++ % hosts.size()];
            ++issued;
            if (h.busy) {
                // The host's previous command has not finished; the app would queue it, so count it as
                // missed.
                ++skipped;
                continue;
            }
            nextCommand(h);
        }
        if (issued >= total)
            tick.stop();
    });
    tick.start(2);
    while (tick.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 endIssueNs = clock.nsecsElapsed();
    QElapsedTimer drain;
    drain.start();
    while (std::any_of(hosts.begin(), hosts.end(), [](auto& h) { return h->busy; }) && drain.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto& h : hosts) {
        if (h->busy)
            ++fig.lost;
    }
    const qint64 peak = peakKb(server.processId());
    measuring = false;
    for (auto& h : hosts)
        h->socket->close();
    server.terminate();
    server.waitForFinished(10000);

    std::sort(fig.delaysMs.begin(), fig.delaysMs.end());
    std::sort(fig.roundTripsMs.begin(), fig.roundTripsMs.end());
    const auto pct = [](const std::vector<double>& v, double p) {
        return v.empty() ? 0.0 : v[size_t(p * double(v.size() - 1))];
    };
    const double elapsed = double(endIssueNs - startNs) / 1e9;
    std::printf("events: %d with one host socket each, %d commands/s for %d s\n", events, rate, seconds);
    std::printf("commands: %d sent, %d accepted, %d errors, %d skipped (host busy), %d lost snapshots\n",
                fig.sent, fig.ok, fig.errors, skipped, fig.lost);
    std::printf("throughput: %.1f commands/s\n", double(fig.ok) / elapsed);
    std::printf("reply to snapshot: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(fig.delaysMs, 0.50),
                pct(fig.delaysMs, 0.99), fig.delaysMs.empty() ? 0.0 : fig.delaysMs.back());
    std::printf("request sent to snapshot: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                pct(fig.roundTripsMs, 0.50), pct(fig.roundTripsMs, 0.99),
                fig.roundTripsMs.empty() ? 0.0 : fig.roundTripsMs.back());
    std::printf("service peak memory: %.1f MiB\n", double(peak) / 1024.0);
    return fig.errors == 0 && fig.lost == 0 ? 0 : 1;
}
