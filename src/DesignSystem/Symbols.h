#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

class QPainter;
class QRectF;
class QColor;

namespace Zadizo {

// The symbols the views name, drawn from the shipped Material Icons font. This table is the only place
// that knows which icon stands for which name.
class Symbols
{
public:
    // The icon font's character for a symbol name; empty for a name the table does not hold.
    static QString character(QStringView name);
    // The icon font for symbols that sit in text of the given pixel size.
    static QFont font(double textSize);
    // Draws the symbol centred in the rectangle. An unknown name stops a debug build, naming the symbol;
    // a release build draws nothing.
    static void draw(QPainter& painter, const QRectF& rect, QStringView name, double textSize,
                     const QColor& color);
};

} // namespace Zadizo
