/*
 * Renders the bundled SVG glyph to an image and recolours it through its alpha channel. The tray
 * icon repeats both steps for each size, so every pixmap comes from the vector shape and not from
 * a scaled bitmap.
 */
#include "DesignSystem/BrandAsset.h"

#include "DesignSystem/DesignResources.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

namespace Zadizo {

QImage BrandAsset::glyphFrom(const QString& bundleDir, QSize pixels)
{
    const QString path = QDir(bundleDir).filePath(QStringLiteral("Resources/glyph.svg"));
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    QSvgRenderer renderer(data);
    // A file that fails to open leaves data empty and ends here too.
    if (data.isEmpty() || !renderer.isValid())
        qFatal("DesignSystem is missing its bundled glyph.svg");
    // At least 1 x 1, because a painter can't draw on an empty image.
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    return image;
}

QImage BrandAsset::glyph(QSize pixels)
{
    return glyphFrom(DesignResources::bundle(), pixels);
}

QImage BrandAsset::tinted(const QImage& shape, const QColor& color)
{
    QImage image = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps the colour only where the shape has alpha, soft edges included. Painting
    // detaches the image, so the caller's shape stays unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QIcon BrandAsset::statusBarIcon(const QColor& color)
{
    const QColor ink = color.isValid() ? color : QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(tinted(glyph(QSize(side, side)), ink)));
    icon.setIsMask(true);
    return icon;
}

} // namespace Zadizo
