#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

namespace Zadizo {

// The brand glyph from the design resource bundle. Only its shape counts: it is always drawn in a colour
// the caller chooses.
class BrandAsset
{
public:
    // A new image of the glyph's shape (opaque where the glyph is, transparent elsewhere) at the given
    // pixel size. A bundle without a loadable Resources/glyph.svg stops the process.
    static QImage glyph(QSize pixels = QSize(1024, 1024));
    // The same from a given bundle directory.
    static QImage glyphFrom(const QString& bundleDir, QSize pixels);

    // A new tray icon of the glyph at the usual tray sizes, in the given colour (the palette's window
    // text colour when none is given), marked as a mask for platforms that tint tray icons.
    static QIcon statusBarIcon(const QColor& color = QColor());

    // The glyph's shape in one colour.
    static QImage tinted(const QImage& shape, const QColor& color);
};

} // namespace Zadizo
