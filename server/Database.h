#pragma once

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>

namespace Zadizo {

// The store of every account, session, grant and lineup: one SQLite file, or a PostgreSQL database shared by
// several instances. Created and migrated forward on open.
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    enum class Dialect { Sqlite, Postgres };

    // Opens a postgres:// address or a SQLite file (creating folders and file as needed) and brings the
    // schema to the current version.
    static std::unique_ptr<Database> open(const QString& where, QString* error);
    static int schemaVersion();

    // Runs one statement with positional binds; a failure is logged, and inside a transaction it also makes
    // the commit fail, whatever runs after it. On PostgreSQL each statement is prepared once per connection,
    // so a statement's rows are to be read before the same statement runs again.
    QSqlQuery run(const QString& sql, std::initializer_list<QVariant> binds = {});
    bool ok() const { return m_lastOk; }
    // A statement that may fail for a reason the caller handles (a unique value already taken): inside a
    // transaction it runs under a savepoint, so its failure leaves the transaction usable.
    bool attempt(const QString& sql, std::initializer_list<QVariant> binds = {});

    bool begin();
    // Commits only when every statement since begin() succeeded; otherwise rolls back and answers false.
    bool commit();
    void rollback();

    // False while the connection to a PostgreSQL server is lost; restore() tries to open it again.
    bool available() const { return !m_down; }
    bool restore();
    // Called after restore() succeeded: notices sent meanwhile were missed.
    void onRestored(std::function<void()> restored) { m_restored = std::move(restored); }
    // " FOR UPDATE" where the dialect locks selected rows, else nothing.
    QString forUpdate() const;

    QSqlDatabase& handle() { return m_db; }
    Dialect dialect() const { return m_dialect; }

    // Tells the other instances on the same database that a host's lineup changed; call after the commit.
    void announceLineup(qint64 hostId);
    // Calls `changed` for every other instance's announcement, while `context` lives.
    bool followLineups(QObject* context, std::function<void(qint64 hostId)> changed);

private:
    Database(const QString& connection, Dialect dialect);
    static std::unique_ptr<Database> openSqlite(const QString& path, QString* error);
    static std::unique_ptr<Database> openPostgres(const QString& url, QString* error);
    int storedVersion();
    bool migrate(QString* error);
    QSqlQuery exec(const QString& sql, std::initializer_list<QVariant> binds);
    void checkConnection();
    bool subscribe();

    QString m_connection;
    Dialect m_dialect;
    QSqlDatabase m_db;
    bool m_lastOk = true;
    bool m_inTransaction = false;
    bool m_transactionFailed = false;
    bool m_down = false;
    bool m_following = false;
    // A prepared statement costs PostgreSQL two more round trips each time; these are kept.
    QHash<QString, QSqlQuery> m_prepared;
    std::function<void()> m_restored;
};

// Commits on commit(), rolls back otherwise when it goes out of scope.
class Transaction
{
public:
    explicit Transaction(Database& db) : m_db(db) { m_open = m_db.begin(); }
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool commit()
    {
        const bool ok = m_open && m_db.commit();
        m_open = false;
        return ok;
    }

private:
    Database& m_db;
    bool m_open = false;
};

} // namespace Zadizo
