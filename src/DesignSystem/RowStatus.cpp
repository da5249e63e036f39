/*
 * Draws one line of text in the Theme::micro style, coloured by tone. Both size policies are
 * fixed, so sizeHint decides the room it gets: a new text must reach the layout as well as the
 * painter, while a new tone only repaints.
 */
#include "DesignSystem/RowStatus.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Zadizo {

RowStatus::RowStatus(const QString& text, Tone tone, QWidget* parent)
    : QWidget(parent), m_text(text), m_tone(tone)
{
    Styling::textStyle(this, Theme::micro);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RowStatus::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void RowStatus::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

QColor RowStatus::color() const
{
    switch (m_tone) {
    case Tone::muted:
        return Theme::text2;
    case Tone::dim:
        return Theme::text3;
    case Tone::strong:
        return Theme::text1;
    }
    // Reached only by a value outside the enum, since each named tone returns above.
    return Theme::text2;
}

QSize RowStatus::sizeHint() const
{
    const QFontMetricsF m(font());
    // Rounded up, so a text 40.2 wide gets 41.
    return QSize(static_cast<int>(std::ceil(m.horizontalAdvance(m_text))),
                 static_cast<int>(std::ceil(m.height())));
}

void RowStatus::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(color());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

} // namespace Zadizo
