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

    QString issue(qint64 hostId);
    std::optional<qint64> hostFor(const QString& token);
    int revokeAll(qint64 hostId);

    // The token of an "Authorization: Bearer" header; empty for any other header.
    static QString bearer(const QByteArray& authorization);

private:
    Database& m_db;
};

} // namespace Zadizo
