#include "GuestPages.h"

#include <QFile>

namespace Zadizo {

namespace {
QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/pages/%1").arg(QLatin1String(name)));
    // The pages are built in; failing to read one is a build fault.
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    return opened ? file.readAll() : QByteArray();
}

// A page with the style and script that all three share put in its place.
QByteArray read(const char* name)
{
    QByteArray page = resource(name);
    page.replace("/*@COMMON-STYLE@*/", resource("common.css"));
    page.replace("/*@COMMON-SCRIPT@*/", resource("common.js"));
    return page;
}
} // namespace

QByteArray GuestPages::join()
{
    static const QByteArray page = read("join.html");
    return page;
}

QByteArray GuestPages::presenter()
{
    static const QByteArray page = read("presenter.html");
    return page;
}

QByteArray GuestPages::remote()
{
    static const QByteArray page = read("remote.html");
    return page;
}

QByteArray GuestPages::policy(const QByteArray& nonce)
{
    return "default-src 'none'; script-src 'nonce-" + nonce +
           "'; style-src 'unsafe-inline'; connect-src 'self'; frame-ancestors 'none'; form-action 'none'; "
           "base-uri 'none'";
}

QList<QPair<QByteArray, QByteArray>> GuestPages::headers(const QByteArray& nonce)
{
    return {qMakePair(QByteArray("Content-Security-Policy"), policy(nonce)),
            qMakePair(QByteArray("Referrer-Policy"), QByteArray("no-referrer"))};
}

} // namespace Zadizo
