/*
 * Wraps libsodium for random values, digests and password hashes. init() must succeed before
 * anything else here is used. Random secrets get the fast digest(), while passwords get the slow,
 * salted hashPassword().
 */
#include "Secrets.h"

#include <sodium.h>

namespace Zadizo {

bool Secrets::init()
{
    // libsodium returns 1 when it is already initialised, so a repeated call also succeeds.
    return sodium_init() >= 0;
}

QString Secrets::token()
{
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString Secrets::id()
{
    QByteArray bytes(12, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toHex());
}

QString Secrets::code(const QString& alphabet, int length)
{
    QString out;
    out.reserve(length);
    // randombytes_uniform avoids the bias of a plain modulo. The alphabet must not be empty.
    for (int i = 0; i < length; ++i)
        out += alphabet.at(int(randombytes_uniform(uint32_t(alphabet.size()))));
    return out;
}

QByteArray Secrets::digest(const QString& secret)
{
    const QByteArray in = secret.toUtf8();
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(in.constData()), size_t(in.size()), nullptr, 0);
    return out;
}

bool Secrets::equal(const QByteArray& a, const QByteArray& b)
{
    // The sizes must match first, because sodium_memcmp reads the same length from both; it takes
    // the same time wherever the bytes differ.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString Secrets::hashPassword(const QString& password)
{
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Fails mostly for lack of memory, and the caller then gets an empty string to check for. The
    // result holds its own salt and cost limits, so verifyPassword() needs nothing else.
    if (crypto_pwhash_str(out, pw.constData(), size_t(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool Secrets::verifyPassword(const QString& hash, const QString& password)
{
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), size_t(pw.size())) == 0;
}

} // namespace Zadizo
