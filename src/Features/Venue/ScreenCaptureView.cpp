#include "ScreenCaptureView.h"

#include "CaptureLayer.h"

#include <QPainter>

#include <algorithm>

namespace Zadizo {

ScreenCaptureView::ScreenCaptureView(CaptureLayer& layer, QWidget* parent) : QWidget(parent), m_layer(&layer)
{
    setObjectName(QStringLiteral("screenCaptureView"));
    // Every pixel is painted, the bars included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&layer, &CaptureLayer::changed, this, qOverload<>(&QWidget::update));
}

QRectF ScreenCaptureView::letterbox(QSizeF picture, QRectF bounds)
{
    if (picture.isEmpty() || bounds.isEmpty())
        return {};
    const qreal scale = std::min(bounds.width() / picture.width(), bounds.height() / picture.height());
    const QSizeF size = picture * scale;
    return QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void ScreenCaptureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage image = m_layer ? m_layer->frame().image : QImage();
    const qreal ratio = devicePixelRatioF();
    // The picture's pixels are device pixels: it fits the widget's device-pixel size.
    const QRectF target =
        letterbox(image.size(), QRectF(QPointF(0, 0), QSizeF(size()) * ratio)).toRect().toRectF();
    const QRectF logical(target.topLeft() / ratio, target.size() / ratio);

    if (image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The bars around the picture; the picture itself is drawn over any pixel they share with it.
    const QRectF all(rect());
    for (const QRectF& bar :
         {QRectF(0, 0, logical.left(), all.height()),
          QRectF(logical.right(), 0, all.width() - logical.right(), all.height()),
          QRectF(logical.left(), 0, logical.width(), logical.top()),
          QRectF(logical.left(), logical.bottom(), logical.width(), all.height() - logical.bottom())})
        if (!bar.isEmpty())
            painter.fillRect(bar, Qt::black);
    if (target.size() != QSizeF(image.size()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(logical, image);
}

} // namespace Zadizo
