#include "GuestPages.h"

#include <QFile>
#include <QFileInfo>

namespace Zadizo {

namespace {
QByteArray resource(const QString& path)
{
    QFile file(path);
    // The pages are built in; failing to read one is a build fault.
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT(opened);
    return opened ? file.readAll() : QByteArray();
}

QByteArray pageResource(const char* name)
{
    return resource(QStringLiteral(":/pages/%1").arg(QLatin1String(name)));
}

// The brand mark drawn in the text colour, hidden from screen readers beside the name it stands with.
QByteArray brand()
{
    QByteArray glyph = pageResource("glyph.svg").trimmed();
    glyph.replace(R"(width="1024" height="1024")", R"(class="glyph" aria-hidden="true" focusable="false")");
    glyph.replace(R"(fill="#000")", R"(fill="currentColor")");
    return R"(<header class="brand">)" + glyph + "<span>Zadizo</span></header>";
}

// A page with the style, script and brand that all of them share put in its place. Fonts are found
// relative to the page's own address, so a path prefix in front of the service is kept.
QByteArray read(const char* name, const QByteArray& fontBase)
{
    QByteArray style = pageResource("theme.css") + pageResource("common.css");
    style.replace("@FONTS@", fontBase);
    QByteArray page = pageResource(name);
    page.replace("/*@COMMON-STYLE@*/", style);
    page.replace("/*@COMMON-SCRIPT@*/", pageResource("common.js"));
    page.replace("<!--@BRAND@-->", brand());
    return page;
}
} // namespace

QByteArray GuestPages::join()
{
    static const QByteArray page = read("join.html", "../fonts/");
    return page;
}

QByteArray GuestPages::presenter()
{
    static const QByteArray page = read("presenter.html", "../fonts/");
    return page;
}

QByteArray GuestPages::remote()
{
    static const QByteArray page = read("remote.html", "../fonts/");
    return page;
}

QByteArray GuestPages::approval()
{
    static const QByteArray page = read("approval.html", "fonts/");
    return page;
}

std::optional<GuestPages::Font> GuestPages::font(const QString& name)
{
    const QString path = QStringLiteral(":/fonts/") + name;
    if (name.contains(u'/') || !QFileInfo(path).isFile())
        return std::nullopt;
    return Font{resource(path),
                name.endsWith(QLatin1String(".otf")) ? QByteArray("font/otf") : QByteArray("font/ttf")};
}

QByteArray GuestPages::policy(const QByteArray& nonce)
{
    return "default-src 'none'; script-src 'nonce-" + nonce +
           "'; style-src 'unsafe-inline'; font-src 'self'; connect-src 'self'; frame-ancestors 'none'; "
           "form-action 'none'; base-uri 'none'";
}

QList<QPair<QByteArray, QByteArray>> GuestPages::headers(const QByteArray& nonce)
{
    return {qMakePair(QByteArray("Content-Security-Policy"), policy(nonce)),
            qMakePair(QByteArray("Referrer-Policy"), QByteArray("no-referrer"))};
}

} // namespace Zadizo
