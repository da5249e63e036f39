#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>

namespace Zadizo {

// One SQLite file holding every account, session, grant and lineup; created and migrated forward on open.
class Database
{
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating folders and file as needed) and brings the schema to the current version.
    static std::unique_ptr<Database> open(const QString& path, QString* error);
    static int schemaVersion();

    // Runs one statement with positional binds; a failing statement is a programming error, logged.
    QSqlQuery run(const QString& sql, std::initializer_list<QVariant> binds = {});
    bool ok() const { return m_lastOk; }

    bool begin();
    bool commit();
    void rollback();

    QSqlDatabase& handle() { return m_db; }

private:
    explicit Database(const QString& connection);
    bool migrate(QString* error);

    QString m_connection;
    QSqlDatabase m_db;
    bool m_lastOk = true;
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
