#pragma once

#include "Database.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Zadizo {

// Session tokens: random, handed out once, stored only as digests, revocable.
class Sessions
{
public:
    explicit Sessions(Database& db) : m_db(db) {}

    struct Session
    {
        qint64 id = 0;
        qint64 hostId = 0;
    };

    QString issue(qint64 hostId, qint64 now);
    std::optional<Session> find(const QString& token);
    std::optional<qint64> hostFor(const QString& token);
    // True only when the session is known to be revoked: a store that cannot answer revokes nothing.
    bool revoked(qint64 sessionId);
    int revokeAll(qint64 hostId, qint64 now);

    // The token of an "Authorization: Bearer" header (the scheme in any case); empty for any other header.
    static QString bearer(const QByteArray& authorization);

private:
    Database& m_db;
};

} // namespace Zadizo
