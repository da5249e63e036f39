#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace Zadizo {

// A text as a scannable QR code: square modules in Theme::ink on a transparent ground, sharp at any size.
class QRCode : public QWidget
{
    Q_OBJECT

public:
    explicit QRCode(QString text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // A pairing link renewed under the host's eyes redraws the code in place.
    void setText(const QString& text);

    // The code image for a text, rendered once and kept in a small cache of the most recent texts.
    // Null when the text cannot be encoded (too long for a level-M code).
    static QImage image(const QString& text);
    static int cachedImages();
    static constexpr int cacheLimit = 8;

    // Encodes the UTF-8 bytes at level M with a one-module margin, in whole multiples of one pixel per
    // module, as close to targetPixels on a side as they allow. Null on failure or for a target below 1.
    static QImage renderImage(const QString& text, int targetPixels = 1536);

    // Draws the code fitted into the rectangle, centred, with nearest-neighbour sampling; nothing when
    // the text has no image.
    static void paint(QPainter& painter, const QRectF& rect, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace Zadizo
