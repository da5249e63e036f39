#include "Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>
#include <QtDebug>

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
};

constexpr int kVersion = int(sizeof(kMigrations) / sizeof(kMigrations[0]));

} // namespace

Database::Database(const QString& connection)
    : m_connection(connection), m_db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection))
{
}

Database::~Database()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

int Database::schemaVersion()
{
    return kVersion;
}

std::unique_ptr<Database> Database::open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    db->m_db.setDatabaseName(path);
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

bool Database::migrate(QString* error)
{
    QSqlQuery q = run(QStringLiteral("PRAGMA user_version"));
    const int current = q.next() ? q.value(0).toInt() : 0;
    if (current > kVersion) {
        *error = QStringLiteral("the database has schema version %1, newer than this program's %2")
                     .arg(current)
                     .arg(kVersion);
        return false;
    }
    for (int v = current; v < kVersion; ++v) {
        if (!begin()) {
            *error = m_db.lastError().text();
            return false;
        }
        const QStringList statements = QString::fromLatin1(kMigrations[v]).split(u';', Qt::SkipEmptyParts);
        for (const QString& s : statements) {
            if (s.trimmed().isEmpty())
                continue;
            QSqlQuery step(m_db);
            if (!step.exec(s)) {
                *error = step.lastError().text();
                rollback();
                return false;
            }
        }
        run(QStringLiteral("PRAGMA user_version = %1").arg(v + 1));
        if (!commit()) {
            *error = m_db.lastError().text();
            return false;
        }
    }
    return true;
}

QSqlQuery Database::run(const QString& sql, std::initializer_list<QVariant> binds)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    m_lastOk = q.prepare(sql);
    if (m_lastOk) {
        for (const QVariant& b : binds)
            q.addBindValue(b);
        m_lastOk = q.exec();
    }
    if (!m_lastOk)
        qWarning().noquote() << "sql failed:" << q.lastError().text() << "in" << sql.simplified();
    return q;
}

bool Database::begin()
{
    return m_db.transaction();
}

bool Database::commit()
{
    return m_db.commit();
}

void Database::rollback()
{
    m_db.rollback();
}

} // namespace Zadizo
