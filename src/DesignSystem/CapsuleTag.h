/*
 * A label widget whose measuring and drawing are also static, so another widget can put the same
 * capsule into its own painting without a child widget; FoldRow does so.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace Zadizo {

// One short text on a filled capsule, padded 8 at the sides and 4 above and below.
class CapsuleTag : public QWidget
{
    Q_OBJECT

public:
    CapsuleTag(const QString& text, const QFont& font, const QColor& textColor, const QColor& fill,
               bool equalDigits = false, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    QColor textColor() const { return m_textColor; }
    QColor fill() const { return m_fill; }

    static QSizeF sizeFor(const QString& text, const QFont& font, bool equalDigits);
    // Needs the font and equalDigits that sizeFor was given, or the rectangle may not match the
    // text drawn in it.
    static void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                      const QColor& textColor, const QColor& fill, bool equalDigits);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_textColor;
    QColor m_fill;
    bool m_equalDigits;
};

} // namespace Zadizo
