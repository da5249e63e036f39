#pragma once

#include <QPointer>
#include <QWidget>

namespace Zadizo {

class CaptureLayer;

// Shows the host's captured screen: the layer's picture as large as fits, centred on black, never cropped
// or stretched. It keeps nothing of its own, so one made anew shows the layer's picture at once.
class ScreenCaptureView : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenCaptureView(CaptureLayer& layer, QWidget* parent = nullptr);

    // Where a picture of that size goes in bounds: the largest rectangle of its shape, centred.
    static QRectF letterbox(QSizeF picture, QRectF bounds);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<CaptureLayer> m_layer;
};

} // namespace Zadizo
