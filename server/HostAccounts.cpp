/*
 * Stores the hosts' accounts and checks their passwords. A new account has its fields checked, its
 * address looked up and its password hashed before the row is inserted. Nothing is cached between
 * calls, so a change of access shows at the next lookup.
 */
#include "HostAccounts.h"

#include "Secrets.h"

#include <QRegularExpression>

#include <algorithm>

namespace Zadizo {

// Reads by position: the SELECT must begin with id, email, name, access, and the query must
// already stand on a row. Further columns may follow, as in checkLogin.
static Host readHost(QSqlQuery& q)
{
    return Host{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toBool()};
}

bool HostAccounts::plausibleEmail(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && plainText(email) && shape.match(email).hasMatch();
}

bool HostAccounts::plainText(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

HostAccounts::AddResult HostAccounts::add(const QString& email, const QString& name, const QString& password,
                                          qint64 now)
{
    if (!plausibleEmail(email) || name.trimmed().isEmpty() || !plainText(name) || password.size() < 8)
        return AddResult::Invalid;
    // The ordinary duplicate is answered here, before the cost of hashing. An insert that fails
    // later comes back as Failed.
    if (byEmail(email))
        return AddResult::Exists;
    const QString hash = Secrets::hashPassword(password);
    if (hash.isEmpty())
        return AddResult::Failed;
    m_db.run(QStringLiteral(
                 "INSERT INTO hosts (email, name, password_hash, access, created_at) VALUES (?, ?, ?, 1, ?)"),
             {email, name.trimmed(), hash, now});
    return m_db.ok() ? AddResult::Added : AddResult::Failed;
}

bool HostAccounts::setAccess(const QString& email, bool access)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("UPDATE hosts SET access = ? WHERE email = ?"), {access ? 1 : 0, email});
    // False when no row has this address.
    return q.numRowsAffected() > 0;
}

std::optional<Host> HostAccounts::byId(qint64 id)
{
    QSqlQuery q = m_db.run(QStringLiteral("SELECT id, email, name, access FROM hosts WHERE id = ?"), {id});
    if (!q.next())
        return std::nullopt;
    return readHost(q);
}

std::optional<Host> HostAccounts::byEmail(const QString& email)
{
    QSqlQuery q =
        m_db.run(QStringLiteral("SELECT id, email, name, access FROM hosts WHERE email = ?"), {email});
    if (!q.next())
        return std::nullopt;
    return readHost(q);
}

std::optional<Host> HostAccounts::checkLogin(const QString& email, const QString& password)
{
    QSqlQuery q = m_db.run(
        QStringLiteral("SELECT id, email, name, access, password_hash FROM hosts WHERE email = ?"), {email});
    if (!q.next()) {
        // Spend the same effort as a real check so that timing does not tell which addresses exist.
        static const QString dummy = Secrets::hashPassword(QStringLiteral("not a password of anyone"));
        Secrets::verifyPassword(dummy, password);
        return std::nullopt;
    }
    const Host host = readHost(q);
    // Column 4 is the hash; it is compared here and never put into the Host.
    if (!Secrets::verifyPassword(q.value(4).toString(), password))
        return std::nullopt;
    return host;
}

} // namespace Zadizo
