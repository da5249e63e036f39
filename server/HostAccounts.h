#pragma once

#include "Database.h"

#include <QList>
#include <QString>

#include <optional>

namespace Zadizo {

struct Host
{
    qint64 id = 0;
    QString email;
    QString name;
    bool access = true;
};

// Host accounts: created from the command line, checked at sign-in. Passwords exist only as Argon2id hashes.
class HostAccounts
{
public:
    explicit HostAccounts(Database& db) : m_db(db) {}

    enum class AddResult { Added, Exists, Invalid, Failed };
    AddResult add(const QString& email, const QString& name, const QString& password, qint64 now);
    bool setAccess(const QString& email, bool access);
    std::optional<Host> byId(qint64 id);
    std::optional<Host> byEmail(const QString& email);
    // The host when the password matches; the cost of a check is the same for an unknown address.
    std::optional<Host> checkLogin(const QString& email, const QString& password);

    static bool plausibleEmail(const QString& email);
    // Text that may stand as a name, label or address: no control characters.
    static bool plainText(const QString& text);

private:
    Database& m_db;
};

} // namespace Zadizo
