/*
 * Turns text into a QR image and paints it scaled into a centred square. Painting goes through
 * image(), which looks in a shared cache by text and calls renderImage only on a miss. Images are
 * rendered at one large size and reused for all rectangles, so a resize encodes nothing again.
 */
#include "DesignSystem/QRCode.h"

#include "DesignSystem/Theme.h"

#include <QCache>
#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <memory>

namespace Zadizo {

namespace {

// Empty modules on each side of the code, counted into the image's side.
constexpr int margin = 1;

// Main thread only. Bounded: a pairing link changes every 90 seconds, and each image is megabytes.
QCache<QString, QImage>& cache()
{
    // Each insert uses the default cost of 1, so the limit counts images, not bytes.
    static QCache<QString, QImage> images(QRCode::cacheLimit);
    return images;
}

} // namespace

QRCode::QRCode(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QImage QRCode::renderImage(const QString& text, int targetPixels)
{
    if (targetPixels < 1)
        return {};
    const QByteArray bytes = text.toUtf8();
    // The deleter frees the library's result on every return below, and is not called when
    // encoding gave null.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return {};

    const int modules = code->width;
    const int side = modules + 2 * margin;
    // Whole pixels per module: 25 modules make a side of 27, 1536 / 27 gives 56, and the image is
    // 1512 across. A target smaller than the side still gets 1.
    const int k = std::max(1, targetPixels / side);
    QImage image(side * k, side * k, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    // Pixels are written straight into a premultiplied image, so the ink must be premultiplied
    // first.
    const QRgb ink = qPremultiply(Theme::ink.rgba());
    for (int my = 0; my < modules; ++my) {
        for (int mx = 0; mx < modules; ++mx) {
            // Only the lowest bit of a module's byte says dark or light; the others describe its
            // role in the code.
            if (!(code->data[my * modules + mx] & 1))
                continue;
            const int x0 = (mx + margin) * k;
            const int y0 = (my + margin) * k;
            for (int y = y0; y < y0 + k; ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + x0, k, ink);
        }
    }
    return image;
}

QImage QRCode::image(const QString& text)
{
    if (const QImage* hit = cache().object(text))
        return *hit;
    QImage rendered = renderImage(text);
    // The cache owns its own copy, so a later eviction does not touch the returned image. Failures
    // are not kept and are tried again next time.
    if (!rendered.isNull())
        cache().insert(text, new QImage(rendered));
    return rendered;
}

int QRCode::cachedImages()
{
    return static_cast<int>(cache().count());
}

void QRCode::paint(QPainter& painter, const QRectF& rect, const QString& text)
{
    const QImage code = image(text);
    const double side = std::min(rect.width(), rect.height());
    if (code.isNull() || side <= 0)
        return;
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(square, code);
    painter.restore();
}

void QRCode::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    update();
}

void QRCode::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), text_);
}

} // namespace Zadizo
