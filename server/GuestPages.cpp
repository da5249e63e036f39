#include "GuestPages.h"

#include <QFile>

namespace Zadizo {

namespace {
QByteArray read(const char* name)
{
    QFile file(QStringLiteral(":/pages/%1").arg(QLatin1String(name)));
    // The pages are built in; failing to read one is a build fault.
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    return opened ? file.readAll() : QByteArray();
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

} // namespace Zadizo
