#pragma once

#include <QByteArray>
#include <QString>

namespace Zadizo {

// Random identifiers and tokens, and the one-way hashes under which secrets are stored.
class Secrets
{
public:
    static bool init();
    // 256 random bits, base64url without padding.
    static QString token();
    // 96 random bits as hex: opaque ids for rows that are visible to clients.
    static QString id();
    // Text of `length` characters drawn uniformly from `alphabet`.
    static QString code(const QString& alphabet, int length);
    // Keyed-less BLAKE2b-256 of a high-entropy secret; enough because the secrets are random, not chosen.
    static QByteArray digest(const QString& secret);
    static bool equal(const QByteArray& a, const QByteArray& b);

    static QString hashPassword(const QString& password);
    static bool verifyPassword(const QString& hash, const QString& password);
};

} // namespace Zadizo
