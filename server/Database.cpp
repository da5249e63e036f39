/*
 * Opens the store on SQLite or PostgreSQL, migrates its schema, and runs statements and
 * transactions for its callers. open() picks the dialect from the address, and migrate() must
 * succeed before a Database is handed out. Statements go through exec(), which records success in
 * m_lastOk; run() adds logging and marks an open transaction as failed, so that commit() rolls
 * back instead. On PostgreSQL a failure outside a transaction leads to a probe of the connection,
 * and a dead one sets m_down, after which statements fail at once until restore() reopens it and
 * listens for lineup notices again.
 */
#include "Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QtDebug>

#include <optional>

namespace Zadizo {

namespace {

// Each entry moves the schema from version i to i + 1; entries are never edited once released.
const char* const kMigrations[] = {
    R"(
    CREATE TABLE hosts (
        id INTEGER PRIMARY KEY,
        email TEXT NOT NULL UNIQUE COLLATE NOCASE,
        name TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        access INTEGER NOT NULL DEFAULT 1,
        created_at INTEGER NOT NULL,
        last_seen INTEGER,
        stage INTEGER,
        on_power INTEGER,
        lid_closed INTEGER
    );
    CREATE TABLE sessions (
        id INTEGER PRIMARY KEY,
        host_id INTEGER NOT NULL REFERENCES hosts(id) ON DELETE CASCADE,
        token_hash BLOB NOT NULL UNIQUE,
        created_at INTEGER NOT NULL,
        revoked_at INTEGER
    );
    CREATE TABLE device_grants (
        id INTEGER PRIMARY KEY,
        device_code_hash BLOB NOT NULL UNIQUE,
        user_code TEXT NOT NULL UNIQUE,
        client_id TEXT NOT NULL,
        created_at INTEGER NOT NULL,
        expires_at INTEGER NOT NULL,
        interval_s INTEGER NOT NULL,
        last_poll_at INTEGER,
        state TEXT NOT NULL DEFAULT 'pending',
        host_id INTEGER REFERENCES hosts(id) ON DELETE CASCADE
    );
    CREATE TABLE events (
        id TEXT PRIMARY KEY,
        host_id INTEGER NOT NULL REFERENCES hosts(id) ON DELETE CASCADE,
        name TEXT NOT NULL,
        status TEXT NOT NULL,
        audience_joining INTEGER NOT NULL,
        join_code TEXT NOT NULL UNIQUE,
        created_at INTEGER NOT NULL,
        launched_at INTEGER,
        ended_at INTEGER,
        ends_by INTEGER,
        cap_at INTEGER,
        sponsor TEXT
    );
    CREATE INDEX events_by_host ON events(host_id, status);
    CREATE TABLE presenters (
        id TEXT PRIMARY KEY,
        event_id TEXT NOT NULL REFERENCES events(id) ON DELETE CASCADE,
        email TEXT COLLATE NOCASE,
        name TEXT,
        status TEXT NOT NULL,
        joined INTEGER NOT NULL DEFAULT 0,
        link_token TEXT NOT NULL UNIQUE,
        position INTEGER NOT NULL
    );
    CREATE INDEX presenters_by_event ON presenters(event_id, position);
    CREATE TABLE requests (
        id TEXT PRIMARY KEY,
        event_id TEXT NOT NULL REFERENCES events(id) ON DELETE CASCADE,
        name TEXT NOT NULL,
        requested_at INTEGER NOT NULL,
        asked_again INTEGER,
        state TEXT NOT NULL
    );
    CREATE INDEX requests_by_event ON requests(event_id, state, requested_at);
    CREATE TABLE live_acts (
        event_id TEXT PRIMARY KEY REFERENCES events(id) ON DELETE CASCADE,
        presenter_id TEXT NOT NULL,
        started_at INTEGER NOT NULL,
        screen TEXT NOT NULL,
        leg TEXT NOT NULL
    );
    CREATE TABLE remote_invites (
        id TEXT PRIMARY KEY,
        event_id TEXT NOT NULL REFERENCES events(id) ON DELETE CASCADE,
        token_hash BLOB NOT NULL UNIQUE,
        expires_at INTEGER NOT NULL,
        used INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE remotes (
        id TEXT PRIMARY KEY,
        event_id TEXT NOT NULL REFERENCES events(id) ON DELETE CASCADE,
        label TEXT NOT NULL,
        code TEXT NOT NULL,
        status TEXT NOT NULL,
        connected INTEGER NOT NULL DEFAULT 0,
        token_hash BLOB NOT NULL UNIQUE,
        created_at INTEGER NOT NULL
    );
    CREATE INDEX remotes_by_event ON remotes(event_id, created_at);
    )",
    // Who asked to present holds a secret to follow their request, and learns their link once admitted.
    R"(
    ALTER TABLE requests ADD COLUMN token_hash BLOB;
    ALTER TABLE requests ADD COLUMN presenter_id TEXT;
    CREATE UNIQUE INDEX requests_by_token ON requests(token_hash);
    )",
    // Events are judged by stored facts (which host sockets are open on which instance, since when the host
    // has had no stage, no socket or no power, since when a phone holds the controls), so that every instance
    // and a restarted one judge alike. The revision tells an instance that its copy of a lineup is stale.
    R"(
    CREATE TABLE host_connections (
        id TEXT PRIMARY KEY,
        host_id INTEGER NOT NULL REFERENCES hosts(id) ON DELETE CASCADE,
        session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
        instance TEXT NOT NULL,
        opened_at INTEGER NOT NULL,
        renewed_at INTEGER NOT NULL
    );
    CREATE INDEX host_connections_by_host ON host_connections(host_id);
    ALTER TABLE hosts ADD COLUMN away_since INTEGER;
    ALTER TABLE hosts ADD COLUMN stage_lost_at INTEGER;
    ALTER TABLE hosts ADD COLUMN off_power_since INTEGER;
    ALTER TABLE remotes ADD COLUMN approved_at INTEGER;
    ALTER TABLE events ADD COLUMN revision INTEGER NOT NULL DEFAULT 0;
    )",
};

// Follows the table by itself when an entry is appended. With the three entries above it is 3, so
// a database at version 1 runs kMigrations[1] and then kMigrations[2].
constexpr int kVersion = int(sizeof(kMigrations) / sizeof(kMigrations[0]));

// The sender, the subscription and the filter in followLineups() all have to use this same name,
// or notices go unheard.
const QString kLineupChannel = QStringLiteral("zadizo_lineup");
// Any fixed number: instances starting together take turns migrating.
constexpr qint64 kMigrationLock = 0x7a6164697a6f;

// The migrations are written for SQLite; PostgreSQL gets the same tables with its own types. Its tables
// also get the row number SQLite keeps implicitly, which orders rows that arrived in the same millisecond.
QString postgresDialect(QString sql)
{
    // Matches the opening of a table definition, so that the rowid column can be put in front of
    // the table's own columns.
    static const QRegularExpression table(QStringLiteral(R"(CREATE TABLE (\w+) \()"));
    // The middle part stops at a comma or line end, which keeps the match inside one column:
    // `email TEXT NOT NULL UNIQUE COLLATE NOCASE` becomes `email CITEXT NOT NULL UNIQUE`.
    static const QRegularExpression nocase(QStringLiteral(R"(\bTEXT\b([^,\n]*?)\s+COLLATE NOCASE)"));
    static const QRegularExpression key(QStringLiteral(R"(\bINTEGER PRIMARY KEY\b)"));
    static const QRegularExpression integer(QStringLiteral(R"(\bINTEGER\b)"));
    static const QRegularExpression blob(QStringLiteral(R"(\bBLOB\b)"));
    sql.replace(table, QStringLiteral("CREATE TABLE \\1 (rowid BIGINT GENERATED ALWAYS AS IDENTITY, "));
    sql.replace(nocase, QStringLiteral("CITEXT\\1"));
    // Has to run before the plain INTEGER replacement. Otherwise `id INTEGER PRIMARY KEY` would
    // turn into `id BIGINT PRIMARY KEY`, which generates no ids, and this pattern would find
    // nothing left to match.
    sql.replace(key, QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    sql.replace(integer, QStringLiteral("BIGINT"));
    sql.replace(blob, QStringLiteral("BYTEA"));
    return sql;
}

// Anything without one of these two prefixes is taken by open() as the path of a SQLite file.
bool isPostgresUrl(const QString& where)
{
    return where.startsWith(QLatin1String("postgres://")) || where.startsWith(QLatin1String("postgresql://"));
}

// Refuses the empty string as well as semicolons, equals signs and spaces, which would otherwise
// let one value add further entries to the connect options.
bool safeOption(const QString& s)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_./-]+$)"));
    return plain.match(s).hasMatch();
}

// postgres://user@host:port/dbname?host=/socket/dir&sslmode=require; a password stays out of the command
// line (libpq reads PGPASSWORD or ~/.pgpass).
bool configurePostgres(QSqlDatabase& db, const QString& where, QString* error)
{
    const QUrl url(where, QUrl::StrictMode);
    if (!url.isValid()) {
        *error = QStringLiteral("not a valid postgres:// address");
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("give the password in PGPASSWORD or ~/.pgpass, not in the address");
        return false;
    }
    // The path starts with a slash, which is dropped: `/zadizo` names the database `zadizo`. A
    // second slash inside the name is refused.
    const QString name = url.path().mid(1);
    if (name.isEmpty() || name.contains(u'/')) {
        *error = QStringLiteral("the address names no database (postgres://user@host/dbname)");
        return false;
    }
    db.setDatabaseName(name);
    if (!url.host().isEmpty())
        db.setHostName(url.host());
    // QUrl answers -1 when the address gives no port, and the driver's default then stays in
    // force.
    if (url.port() > 0)
        db.setPort(url.port());
    if (!url.userName().isEmpty())
        db.setUserName(url.userName());
    QStringList options;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // These entries are applied after the parts of the address itself, so `?host=` replaces the
    // host set above. A socket directory has to come this way, since its slashes would end the
    // host part of a URL.
    for (const auto& [key, value] : items) {
        if (key == QLatin1String("host")) {
            db.setHostName(value);
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            db.setPort(value.toInt(&ok));
            if (!ok) {
                *error = QStringLiteral("bad port \"%1\"").arg(value);
                return false;
            }
        } else if (key == QLatin1String("user")) {
            db.setUserName(value);
        } else if (safeOption(key) && safeOption(value) && key != QLatin1String("password")) {
            // Other names pass through to libpq as they are, so `sslmode=require` becomes one
            // entry of the list joined below. A `password` entry ends in the error branch instead,
            // and the message there repeats the key but not the value.
            options << key + u'=' + value;
        } else {
            *error = QStringLiteral("bad option \"%1\" in the address").arg(key);
            return false;
        }
    }
    db.setConnectOptions(options.join(u';'));
    return true;
}

} // namespace

// Registers a connection under the given name in Qt's global list; nothing is opened yet. The name
// is kept because the destructor needs it to take the connection off that list.
Database::Database(const QString& connection, Dialect dialect)
    : m_connection(connection), m_dialect(dialect),
      m_db(QSqlDatabase::addDatabase(
          dialect == Dialect::Postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection))
{
}

Database::~Database()
{
    // The order matters: Qt warns and leaves queries unusable if a connection is removed while
    // handles to it exist. So the kept statements go first, then m_db is replaced by an empty
    // handle, and the name is removed last.
    m_prepared.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

int Database::schemaVersion()
{
    return kVersion;
}

std::unique_ptr<Database> Database::open(const QString& where, QString* error)
{
    return isPostgresUrl(where) ? openPostgres(where, error) : openSqlite(where, error);
}

std::unique_ptr<Database> Database::openSqlite(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return nullptr;
    }
    // Qt finds connections by name, and adding a name twice replaces the earlier connection. A
    // fresh UUID lets several Database objects exist side by side in one process.
    std::unique_ptr<Database> db(
        new Database(QUuid::createUuid().toString(QUuid::WithoutBraces), Dialect::Sqlite));
    db->m_db.setDatabaseName(path);
    // A statement that meets another writer's lock waits up to 5000 ms before it fails as busy.
    db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db->m_db.open()) {
        *error = db->m_db.lastError().text();
        return nullptr;
    }
    // WAL lets the command line write while the service runs; FULL makes every accepted change survive a
    // crash.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"})
        db->run(QString::fromLatin1(pragma));
    if (!db->migrate(error)) {
        return nullptr;
    }
    return db;
}

std::unique_ptr<Database> Database::openPostgres(const QString& url, QString* error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *error = QStringLiteral("the Qt PostgreSQL driver (QPSQL) is not installed");
        return nullptr;
    }
    std::unique_ptr<Database> db(
        new Database(QUuid::createUuid().toString(QUuid::WithoutBraces), Dialect::Postgres));
    if (!configurePostgres(db->m_db, url, error))
        return nullptr;
    if (!db->m_db.open()) {
        *error = db->m_db.lastError().text();
        return nullptr;
    }
    if (!db->migrate(error))
        return nullptr;
    return db;
}

// Answers 0 for a database that has no schema yet. On PostgreSQL this also creates the version
// table, so it is not a pure read; the row itself is written by migrate().
int Database::storedVersion()
{
    if (m_dialect == Dialect::Sqlite) {
        // SQLite keeps this number in the file header, and it is 0 in a new file.
        QSqlQuery q = run(QStringLiteral("PRAGMA user_version"));
        return q.next() ? q.value(0).toInt() : 0;
    }
    // to_regclass answers NULL for a table that does not exist, where selecting from it would
    // raise an error and abort the surrounding transaction.
    QSqlQuery known = run(QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL"));
    // Schema statements cannot be prepared in PostgreSQL.
    if (!known.next() || !known.value(0).toBool()) {
        QSqlQuery(m_db).exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        return 0;
    }
    QSqlQuery q = run(QStringLiteral("SELECT version FROM schema_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

// Brings the schema from the stored version to kVersion. SQLite commits after each version, so a
// failure keeps the versions already reached; PostgreSQL commits all of them together or none.
bool Database::migrate(QString* error)
{
    const bool postgres = m_dialect == Dialect::Postgres;
    // PostgreSQL changes its schema inside one transaction, after the other instances' migrations.
    std::optional<Transaction> whole;
    if (postgres) {
        // Each early return below leaves the transaction to this object's destructor, which rolls
        // it back.
        whole.emplace(*this);
        // Held until the transaction ends. It must come before storedVersion(), so that an
        // instance that had to wait reads the version the previous one committed and does not
        // create the same tables again.
        run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock});
        if (!m_lastOk) {
            *error = m_db.lastError().text();
            return false;
        }
    }
    const int current = storedVersion();
    // An older program refuses a newer schema rather than working on tables it does not know.
    if (current > kVersion) {
        *error = QStringLiteral("the database has schema version %1, newer than this program's %2")
                     .arg(current)
                     .arg(kVersion);
        return false;
    }
    // The first migration uses the CITEXT type, so the extension has to exist before the loop
    // starts; later versions can rely on it.
    if (postgres && current == 0 &&
        !QSqlQuery(m_db).exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"))) {
        *error =
            QStringLiteral("cannot create the extension citext (it needs the CREATE right on the database)");
        return false;
    }
    for (int v = current; v < kVersion; ++v) {
        if (!postgres && !begin()) {
            *error = m_db.lastError().text();
            return false;
        }
        QString sql = QString::fromLatin1(kMigrations[v]);
        if (postgres)
            sql = postgresDialect(sql);
        // The split knows nothing of SQL syntax, so a migration must not contain a semicolon
        // inside a string literal, a comment or a trigger body. The blank rest after the last
        // semicolon is skipped below.
        const QStringList statements = sql.split(u';', Qt::SkipEmptyParts);
        for (const QString& s : statements) {
            if (s.trimmed().isEmpty())
                continue;
            QSqlQuery step(m_db);
            if (!step.exec(s)) {
                *error = step.lastError().text();
                if (!postgres)
                    rollback();
                return false;
            }
        }
        if (postgres) {
            // Delete and insert keep the table at a single row, which is what storedVersion()
            // reads. If either fails, run() marks the transaction and the commit after the loop
            // answers false.
            run(QStringLiteral("DELETE FROM schema_version"));
            run(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {v + 1});
        } else {
            run(QStringLiteral("PRAGMA user_version = %1").arg(v + 1));
            if (!commit()) {
                *error = m_db.lastError().text();
                return false;
            }
        }
    }
    if (postgres && !whole->commit()) {
        *error = m_db.lastError().text();
        return false;
    }
    return true;
}

// pg_notify is used because the NOTIFY command takes no bound values. Within a transaction
// PostgreSQL would hold the notice back until the commit. SQLite has no such channel, so nothing
// happens there.
void Database::announceLineup(qint64 hostId)
{
    if (m_dialect == Dialect::Postgres)
        run(QStringLiteral("SELECT pg_notify(?, ?)"), {kLineupChannel, QString::number(hostId)});
}

// On SQLite there is nothing to follow, and that counts as success. On PostgreSQL the answer tells
// whether listening has started.
bool Database::followLineups(QObject* context, std::function<void(qint64 hostId)> changed)
{
    if (m_dialect != Dialect::Postgres)
        return true;
    QSqlDriver* driver = m_db.driver();
    // Qt drops this connection when `context` is destroyed. It hangs on the driver object, which
    // outlives the close and reopen in restore(), so it is made once.
    QObject::connect(driver, &QSqlDriver::notification, context,
                     [changed = std::move(changed)](const QString& channel,
                                                    QSqlDriver::NotificationSource source,
                                                    const QVariant& payload) {
                         // This instance's own changes were sent to its sockets already.
                         if (channel != kLineupChannel || source == QSqlDriver::SelfSource)
                             return;
                         bool ok = false;
                         // A payload that is not a number is dropped without calling `changed`.
                         const qint64 hostId = payload.toString().toLongLong(&ok);
                         if (ok)
                             changed(hostId);
                     });
    // Remembered so that restore() listens again: the server forgets a subscription together with
    // the session that made it.
    m_following = true;
    return subscribe();
}

// May be called repeatedly: it does nothing when nobody asked to follow or the channel is already
// subscribed.
bool Database::subscribe()
{
    QSqlDriver* driver = m_db.driver();
    if (!m_following || driver->subscribedToNotifications().contains(kLineupChannel))
        return true;
    if (!driver->subscribeToNotification(kLineupChannel)) {
        qWarning().noquote() << "cannot listen for lineup changes:" << driver->lastError().text();
        return false;
    }
    return true;
}

QString Database::forUpdate() const
{
    return m_dialect == Dialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
}

void Database::checkConnection()
{
    // Only a server can go away; a failed statement on a live connection is the statement's fault.
    if (m_dialect != Dialect::Postgres || m_down || m_inTransaction)
        return;
    // Not done inside a transaction, where PostgreSQL refuses even this statement after an earlier
    // failure, and a live connection would look lost. commit() and rollback() call this function
    // once the transaction is over.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT 1"))) {
        qWarning().noquote() << "lost the database connection:" << probe.lastError().text();
        m_down = true;
        // Closing also stops the driver from watching a dead socket for notices.
        m_prepared.clear();
        m_db.close();
    }
}

// Answers true at once when the connection was not lost. If opening fails, m_down stays set and
// the call can be repeated.
bool Database::restore()
{
    if (!m_down)
        return true;
    // Prepared statements belong to the old server session and would be unknown to the new one.
    m_prepared.clear();
    m_db.close();
    if (!m_db.open())
        return false;
    // Cleared before the callback, since exec() refuses every statement while it is set.
    // Subscribing also comes before the callback, so that a change made while the callback reads
    // still raises a notice.
    m_down = false;
    subscribe();
    qWarning().noquote() << "database connection restored";
    if (m_restored)
        m_restored();
    return true;
}

// Prepares, binds and executes without logging; callers judge the outcome by m_lastOk.
QSqlQuery Database::exec(const QString& sql, std::initializer_list<QVariant> binds)
{
    // The returned query was never executed, so its next() answers false and callers see no rows.
    if (m_down) {
        m_lastOk = false;
        return QSqlQuery(m_db);
    }
    const bool keep = m_dialect == Dialect::Postgres;
    // The key is the exact SQL text. Values belong in the binds: written into the text, each
    // different value would add another kept statement.
    auto kept = keep ? m_prepared.find(sql) : m_prepared.end();
    QSqlQuery q(m_db);
    if (kept != m_prepared.end()) {
        // A copy shares the prepared statement, which is the point here.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        q = *kept;
        QT_WARNING_POP
    } else {
        // Rows can then be read just once, from first to last, which spares the query from caching
        // rows already passed.
        q.setForwardOnly(true);
        m_lastOk = q.prepare(sql);
        if (!m_lastOk)
            return q;
        if (keep)
            m_prepared.insert(sql, q);
    }
    int i = 0;
    for (const QVariant& b : binds)
        q.bindValue(i++, b);
    m_lastOk = q.exec();
    return q;
}

QSqlQuery Database::run(const QString& sql, std::initializer_list<QVariant> binds)
{
    QSqlQuery q = exec(sql, binds);
    // While the connection is down, failures are neither logged nor probed again, since the loss
    // was reported when it was found.
    if (!m_lastOk && !m_down) {
        qWarning().noquote() << "sql failed:" << q.lastError().text() << "in" << sql.simplified();
        if (m_inTransaction)
            m_transactionFailed = true;
        else
            checkConnection();
    }
    return q;
}

// Calls exec() rather than run(), because run() would mark the transaction failed. For a duplicate
// key inside a transaction, the insert fails, the savepoint is rolled back, this answers false,
// and commit() can still succeed.
bool Database::attempt(const QString& sql, std::initializer_list<QVariant> binds)
{
    if (!m_inTransaction) {
        exec(sql, binds);
        return m_lastOk;
    }
    // PostgreSQL aborts the whole transaction on a failed statement unless a savepoint contains it.
    QSqlQuery mark(m_db);
    if (!mark.exec(QStringLiteral("SAVEPOINT attempt"))) {
        m_transactionFailed = true;
        return false;
    }
    exec(sql, binds);
    const bool ok = m_lastOk;
    QSqlQuery end(m_db);
    // If the savepoint cannot be closed, the state of the transaction is unknown, so commit() is
    // made to refuse it.
    if (!end.exec(ok ? QStringLiteral("RELEASE SAVEPOINT attempt")
                     : QStringLiteral("ROLLBACK TO SAVEPOINT attempt")))
        m_transactionFailed = true;
    m_lastOk = ok;
    return ok;
}

bool Database::begin()
{
    // A lost connection answers false without touching the driver; any other refusal is followed
    // by a probe, to find out whether the server is gone.
    if (m_down || !m_db.transaction()) {
        if (!m_down)
            checkConnection();
        return false;
    }
    m_inTransaction = true;
    m_transactionFailed = false;
    return true;
}

// Answers false when no transaction is open, for instance after a rollback().
bool Database::commit()
{
    if (!m_inTransaction)
        return false;
    if (m_transactionFailed) {
        rollback();
        return false;
    }
    // Cleared before the driver commits, because checkConnection() below does nothing while it is
    // set.
    m_inTransaction = false;
    if (m_db.commit())
        return true;
    qWarning().noquote() << "commit failed:" << m_db.lastError().text();
    // A commit can fail and leave the transaction open, as SQLite does when it is busy; without
    // this the next begin() would fail.
    m_db.rollback();
    checkConnection();
    return false;
}

void Database::rollback()
{
    // Read before the flags are reset. A rollback the caller chose, with no failed statement,
    // needs no probe of the connection.
    const bool failed = m_transactionFailed;
    m_inTransaction = false;
    m_transactionFailed = false;
    m_db.rollback();
    if (failed)
        checkConnection();
}

} // namespace Zadizo
