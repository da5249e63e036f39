/*
 * Draws one line of text, shortened to the widget's current width on each paint. The full text
 * stays in m_text and gives the preferred size, so it shows whole again once a layout grants the
 * room.
 */
#include "DesignSystem/ElidedText.h"

#include "DesignSystem/Styling.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Zadizo {

ElidedText::ElidedText(const QString& text, const Tokens::TextStyle& style, const QColor& color,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    // The measuring below reads font(), so the style has to be set on the widget itself, not just
    // at paint time.
    Styling::textStyle(this, style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The preferred width follows the text, so the layout must ask again; a repaint alone would
    // keep the old width.
    updateGeometry();
    update();
}

QString ElidedText::shownText() const
{
    return QFontMetricsF(font()).elidedText(m_text, Qt::ElideRight, width());
}

QSize ElidedText::sizeHint() const
{
    const QFontMetricsF m(font());
    return QSize(static_cast<int>(std::ceil(m.horizontalAdvance(m_text))),
                 static_cast<int>(std::ceil(m.height())));
}

QSize ElidedText::minimumSizeHint() const
{
    // Room for the "…" alone.
    const QFontMetricsF m(font());
    return QSize(static_cast<int>(std::ceil(m.horizontalAdvance(QStringLiteral("…")))),
                 static_cast<int>(std::ceil(m.height())));
}

void ElidedText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace Zadizo
