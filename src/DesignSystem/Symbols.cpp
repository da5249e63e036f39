#include "DesignSystem/Symbols.h"

#include "DesignSystem/DesignFonts.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Zadizo {

namespace {

struct Entry
{
    const char16_t* name;
    char16_t codepoint; // Material Icons
};

constexpr Entry table[] = {
    {u"arrow.clockwise", 0xe5d5},               // refresh
    {u"arrow.down.circle", 0xf181},             // arrow_circle_down
    {u"arrow.uturn.backward", 0xe166},          // undo
    {u"checkmark", 0xe5ca},                     // check
    {u"chevron.down", 0xe5cf},                  // expand_more
    {u"chevron.right", 0xe5cc},                 // chevron_right
    {u"doc.on.doc", 0xe14d},                    // content_copy
    {u"envelope", 0xe158},                      // mail
    {u"exclamationmark.triangle.fill", 0xe002}, // warning
    {u"iphone", 0xe325},                        // phone_iphone
    {u"line.3.horizontal", 0xe5d2},             // menu
    {u"lock", 0xe897},                          // lock
    {u"person.fill", 0xe7fd},                   // person
    {u"play.fill", 0xe037},                     // play_arrow
    {u"qrcode", 0xef6b},                        // qr_code
    {u"tv.slash", 0xe647},                      // tv_off
    {u"xmark", 0xe5cd},                         // close
};

// Material icons fill most of their em square, while a symbol set in text is about as tall as the
// text's capitals plus a little: the icon font is set somewhat larger than the text around it.
constexpr double iconToText = 1.2;

} // namespace

QString Symbols::character(QStringView name)
{
    const auto* found = std::find_if(std::begin(table), std::end(table),
                                     [&](const Entry& e) { return QStringView(e.name) == name; });
    return found == std::end(table) ? QString() : QString(QChar(found->codepoint));
}

QFont Symbols::font(double textSize)
{
    DesignFonts::install();
    QFont f(DesignFonts::symbolFamily());
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(textSize * iconToText))));
    return f;
}

void Symbols::draw(QPainter& painter, const QRectF& rect, QStringView name, double textSize,
                   const QColor& color)
{
    const QString c = character(name);
    if (c.isEmpty()) {
#ifndef QT_NO_DEBUG
        // A misspelt name would otherwise leave a blank where the icon belongs.
        qFatal("Symbols: no symbol named \"%s\"", qPrintable(name.toString()));
#endif
        return;
    }
    painter.save();
    painter.setFont(font(textSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, c);
    painter.restore();
}

} // namespace Zadizo
