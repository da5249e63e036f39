#pragma once

#include <QWidget>

namespace Zadizo {

// The brand glyph as a view: size × size, drawn in the widget's foreground colour.
class Glyph : public QWidget
{
    Q_OBJECT

public:
    explicit Glyph(double size, QWidget* parent = nullptr);

    double glyphSize() const { return size_; }
    QSize sizeHint() const override;

    // The glyph of every Glyph: loaded once at 1024 × 1024 pixels and kept.
    static const QImage& image();
    // Draws the glyph's shape in one colour into a square centred in the rectangle, smoothly scaled.
    static void paint(QPainter& painter, const QRectF& rect, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

} // namespace Zadizo
