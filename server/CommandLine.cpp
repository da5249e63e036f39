/*
 * Runs the server's commands: it serves until told to quit, or makes one change or listing in the
 * database and exits. run() starts the crypto library, then picks a command by the first word and
 * passes the rest on; each command opens the database for itself. Failures are printed where they
 * are found, so callers just return a code: 1 when the work failed, 2 when the arguments or the
 * values given were wrong. Results go to standard output and messages to standard error.
 */
#include "CommandLine.h"

#include "Core/Clock.h"
#include "Database.h"
#include "HostAccounts.h"
#include "HttpService.h"
#include "Lineup.h"
#include "Secrets.h"
#include "ServerConfig.h"
#include "Sessions.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Zadizo {

namespace {

void out(const QString& text)
{
    QTextStream(stdout) << text << Qt::endl;
}

void err(const QString& text)
{
    QTextStream(stderr) << "zadizo-server: " << text << Qt::endl;
}

qint64 nowMs()
{
    // Wall time, since these values are stored and must still have meaning after a restart.
    return Clock::system().wallNow().toMSecsSinceEpoch();
}

// Takes "--database PATH" out of the arguments, wherever it stands.
QString takeDatabase(QStringList& args)
{
    QString path = ServerConfig::defaultDatabasePath();
    const qsizetype at = args.indexOf(QStringLiteral("--database"));
    // A "--database" with no path after it is left in place and counts as an ordinary argument.
    if (at >= 0 && at + 1 < args.size()) {
        path = args[at + 1];
        args.remove(at, 2);
    }
    return path;
}

std::unique_ptr<Database> openDatabase(const QString& path)
{
    QString error;
    std::unique_ptr<Database> db = Database::open(path, &error);
    if (!db) {
        // An address may carry a password, which stays out of the log.
        const bool address = path.contains(QLatin1String("://"));
        err(QStringLiteral("cannot open the database %1: %2")
                .arg(address ? QUrl(path).toDisplayString(QUrl::RemovePassword) : path, error));
    }
    return db;
}

// Reports a missing host itself, so a caller needs no message of its own.
std::optional<Host> findHost(Database& db, const QString& email)
{
    std::optional<Host> h = HostAccounts(db).byEmail(email);
    if (!h)
        err(QStringLiteral("no host %1").arg(email));
    return h;
}

// Global because a signal handler gets nothing but the signal number.
int g_signalPipe[2] = {-1, -1};

void quitOnSignal(int)
{
    // Only a write is safe in a signal handler; the event loop reads the pipe and quits.
    const char byte = 1;
    // The result is taken only to quiet the compiler; a handler could do nothing about a failed
    // write.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Needs the application object to exist, as it owns the notifier. The handlers are set last, when
// the pipe is open and watched; if there is no pipe, the signals keep their default action and end
// the process at once.
void installQuitSignals()
{
    if (::pipe(g_signalPipe) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    std::signal(SIGTERM, quitOnSignal);
    std::signal(SIGINT, quitOnSignal);
}

int serve(const QStringList& args)
{
    ServerConfig config;
    QString error;
    if (!config.parse(args, &error)) {
        err(error);
        return 2;
    }
    std::unique_ptr<Database> db = openDatabase(config.databasePath);
    if (!db)
        return 1;
    const QString portFile = config.portFile;
    // The service takes over the database; db is null from here on.
    HttpService service(config, std::move(db));
    const quint16 port = service.start(&error);
    // Port 0 stands for a failed start, with the reason in error.
    if (port == 0) {
        err(error);
        return 1;
    }
    if (!portFile.isEmpty()) {
        // Written after the start, when the port is known. QSaveFile puts the finished file in
        // place on commit, so a reader waiting for it never finds half a number.
        QSaveFile f(portFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(port) + '\n') < 0 || !f.commit()) {
            err(QStringLiteral("cannot write %1").arg(portFile));
            return 1;
        }
    }
    err(QStringLiteral("listening on %1 port %2").arg(config.address.toString()).arg(port));
    installQuitSignals();
    return QCoreApplication::exec();
}

int host(QStringList args)
{
    const QString path = takeDatabase(args);
    // With no arguments this is empty, matches no verb and ends at the usage text.
    const QString verb = args.value(0);
    if (verb == QLatin1String("add") && args.size() == 3) {
        // The password comes from standard input, so that it appears in no process list or shell history.
        QTextStream in(stdin);
        const QString password = in.readLine();
        std::unique_ptr<Database> db = openDatabase(path);
        if (!db)
            return 1;
        switch (HostAccounts(*db).add(args[1], args[2], password, nowMs())) {
        case HostAccounts::AddResult::Added:
            out(QStringLiteral("added %1").arg(args[1]));
            return 0;
        case HostAccounts::AddResult::Exists:
            err(QStringLiteral("%1 has an account already").arg(args[1]));
            return 1;
        case HostAccounts::AddResult::Invalid:
            err(QStringLiteral("needs an e-mail address, a name, and a password of at least 8 characters on "
                               "standard input"));
            return 2;
        case HostAccounts::AddResult::Failed:
            err(QStringLiteral("could not store the account"));
            return 1;
        }
    }
    // A third word other than on or off falls through to the usage text instead of being taken as
    // off.
    if (verb == QLatin1String("access") && args.size() == 3 &&
        (args[2] == QLatin1String("on") || args[2] == QLatin1String("off"))) {
        std::unique_ptr<Database> db = openDatabase(path);
        if (!db)
            return 1;
        if (!HostAccounts(*db).setAccess(args[1], args[2] == QLatin1String("on"))) {
            err(QStringLiteral("no host %1").arg(args[1]));
            return 1;
        }
        out(QStringLiteral("access %1 for %2").arg(args[2], args[1]));
        return 0;
    }
    if (verb == QLatin1String("revoke") && args.size() == 2) {
        std::unique_ptr<Database> db = openDatabase(path);
        // Empty when the database did not open or the host is unknown; either has been reported by
        // then.
        const std::optional<Host> h = db ? findHost(*db, args[1]) : std::nullopt;
        if (!h)
            return 1;
        // Phones hold the controls on the host's behalf: they are signed out with the host. A running
        // service cuts off the sockets of both within a second (at once on PostgreSQL).
        Transaction tx(*db);
        // Ending the sessions, removing the phones and raising the revision share one transaction,
        // so a failure cannot leave the host signed out with the phones still in control.
        const int sessions = Sessions(*db).revokeAll(h->id, nowMs());
        db->run(
            QStringLiteral("DELETE FROM remotes WHERE event_id IN (SELECT id FROM events WHERE host_id = ? "
                           "AND status IN ('live', 'interrupted'))"),
            {h->id});
        // Picks the same events as the delete above: live or interrupted ones, leaving drafts and
        // finished events alone.
        db->run(QStringLiteral("UPDATE events SET revision = revision + 1 WHERE host_id = ? AND status IN "
                               "('live', 'interrupted')"),
                {h->id});
        if (!tx.commit()) {
            err(QStringLiteral("could not sign out %1").arg(args[1]));
            return 1;
        }
        // Announced after the commit, so that whoever reacts to it reads the new state and not the
        // old one.
        db->announceLineup(h->id);
        out(QStringLiteral("signed out %1 session(s) of %2").arg(sessions).arg(args[1]));
        return 0;
    }
    if (verb == QLatin1String("list") && args.size() == 1) {
        std::unique_ptr<Database> db = openDatabase(path);
        if (!db)
            return 1;
        QSqlQuery q =
            db->run(QStringLiteral("SELECT email, name, access, last_seen, stage, on_power, lid_closed FROM "
                                   "hosts ORDER BY email"));
        // Three outcomes for a yes-or-no column, with "-" for one never set: on_power gives "on"
        // for true, "battery" for false and "-" for null. The number is the column's place in the
        // SELECT, so the two must change together.
        const auto flag = [&](int i, const char* yes, const char* no) {
            return q.value(i).isNull() ? QStringLiteral("-")
                                       : QString::fromLatin1(q.value(i).toBool() ? yes : no);
        };
        while (q.next()) {
            const QString seen =
                q.value(3).isNull() ? QStringLiteral("never") : JsonReply::time(q.value(3).toLongLong());
            out(QStringLiteral("%1\t%2\taccess %3\tlast seen %4\tstage %5\tpower %6\tlid %7")
                    .arg(q.value(0).toString(), q.value(1).toString(), flag(2, "on", "off"), seen,
                         flag(4, "on", "off"), flag(5, "on", "battery"), flag(6, "closed", "open")));
        }
        return 0;
    }
    err(ServerConfig::usage());
    return 2;
}

int event(QStringList args)
{
    const QString path = takeDatabase(args);
    // A name of nothing but spaces is refused here, and the spaces around a real one are cut
    // before it is stored.
    if (args.value(0) == QLatin1String("add") && args.size() == 3 && !args[2].trimmed().isEmpty()) {
        std::unique_ptr<Database> db = openDatabase(path);
        const std::optional<Host> h = db ? findHost(*db, args[1]) : std::nullopt;
        if (!h)
            return 1;
        if (!HostAccounts::plainText(args[2])) {
            err(QStringLiteral("an event name has no control characters"));
            return 2;
        }
        const QString id = Lineup(*db, QUrl()).addDraft(h->id, args[2].trimmed(), nowMs());
        if (id.isEmpty())
            return 1;
        // The id stands alone on standard output, so a script can capture it.
        out(id);
        return 0;
    }
    err(ServerConfig::usage());
    return 2;
}

} // namespace

int CommandLine::run(const QStringList& args)
{
    // libsodium has to be initialised before its other functions are used, so this comes before
    // any command.
    if (!Secrets::init()) {
        err(QStringLiteral("libsodium failed to start"));
        return 1;
    }
    const QString command = args.value(0);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        // Help that was asked for goes to standard output with code 0; for an unknown command the
        // same text goes to standard error with code 2.
        QTextStream(stdout) << ServerConfig::usage();
        return 0;
    }
    if (command == QLatin1String("serve"))
        return serve(args.mid(1));
    if (command == QLatin1String("host"))
        return host(args.mid(1));
    if (command == QLatin1String("event"))
        return event(args.mid(1));
    err(ServerConfig::usage());
    return 2;
}

} // namespace Zadizo
