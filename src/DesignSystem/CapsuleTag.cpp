/*
 * Draws a short text centred on a filled capsule, as a widget or straight onto another painter.
 * sizeFor() and paint() share the padding and the equalDigits choice, so a caller must pass both
 * the same font and flag or the text won't fit its capsule. The widget does so by passing its own
 * fields to each.
 */
#include "DesignSystem/CapsuleTag.h"

#include "DesignSystem/Styling.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Zadizo {

namespace {
constexpr double padX = 8;
constexpr double padY = 4;
} // namespace

CapsuleTag::CapsuleTag(const QString& text, const QFont& font, const QColor& textColor, const QColor& fill,
                       bool equalDigits, QWidget* parent)
    : QWidget(parent), m_text(text), m_textColor(textColor), m_fill(fill), m_equalDigits(equalDigits)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleTag::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // A fixed-size widget follows its size hint, so the layout must ask for it again.
    updateGeometry();
    update();
}

// Text 20 wide in a font 16 high gives 36 x 24.
QSizeF CapsuleTag::sizeFor(const QString& text, const QFont& font, bool equalDigits)
{
    const QFontMetricsF m(font);
    const double width = equalDigits ? Styling::equalDigitsWidth(font, text) : m.horizontalAdvance(text);
    return QSizeF(width + 2 * padX, m.height() + 2 * padY);
}

void CapsuleTag::paint(QPainter& p, const QRectF& rect, const QString& text, const QFont& font,
                       const QColor& textColor, const QColor& fill, bool equalDigits)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    // Half the shorter side makes the ends full half circles.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    capsule.addRoundedRect(rect, radius, radius);
    p.fillPath(capsule, fill);
    p.setFont(font);
    p.setPen(textColor);
    const QFontMetricsF m(font);
    const QRectF inner = rect.adjusted(padX, padY, -padX, -padY);
    if (equalDigits) {
        const double width = Styling::equalDigitsWidth(font, text);
        // The digits are placed by baseline, not by box: in a rect 24 high with a font of height
        // 16 and ascent 12, the baseline lies 4 + 0 + 12 = 16 below the top.
        const double baseline = inner.top() + (inner.height() - m.height()) / 2 + m.ascent();
        Styling::drawEqualDigits(p, QPointF(inner.center().x() - width / 2, baseline), text);
    } else {
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

QSize CapsuleTag::sizeHint() const
{
    const QSizeF s = sizeFor(m_text, font(), m_equalDigits);
    // Rounded up, so a fractional width never cuts into the padding.
    return QSize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height())));
}

void CapsuleTag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_text, font(), m_textColor, m_fill, m_equalDigits);
}

} // namespace Zadizo
