/*
 * Paints a list header by hand from left to right: an optional count pill, the title, a chevron
 * and, without a count, a hairline towards the right edge. Whether m_count is set also picks the
 * title font, the colours and the inset. contentWidth() adds up the same parts that paintEvent()
 * places, so a change to one has to be made in the other.
 */
#include "DesignSystem/FoldRow.h"

#include "DesignSystem/CountPill.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Zadizo {

namespace {
constexpr double rowHeight = 28;
constexpr double leading = 12;
constexpr double spacing = 8;

// Measured from the downward chevron for both states, so opening and closing leaves the width
// alone.
double chevronWidth()
{
    return QFontMetricsF(Symbols::font(Theme::caption.size))
        .horizontalAdvance(Symbols::character(u"chevron.down"));
}
} // namespace

FoldRow::FoldRow(const QString& title, bool open, std::optional<std::int64_t> count, QWidget* parent)
    : QAbstractButton(parent), m_title(title), m_open(open), m_count(count),
      m_hover(new HoverFlag(this, [this] { update(); }))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(static_cast<int>(rowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FoldRow::setOpen(bool open)
{
    m_open = open;
    update();
}

void FoldRow::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
}

void FoldRow::setCount(std::optional<std::int64_t> count)
{
    if (count == m_count)
        return;
    m_count = count;
    // Gaining or losing a count also swaps the title font and the trailing inset, so the width
    // changes by more than the pill.
    updateGeometry();
    update();
}

QFont FoldRow::titleFont() const
{
    return Styling::font(m_count ? Theme::bodyMedium : Theme::micro);
}

QColor FoldRow::titleColor() const
{
    if (m_count)
        return Theme::text1;
    return hovering() ? Theme::text2 : Theme::text3;
}

QColor FoldRow::chevronColor() const
{
    if (m_count)
        return Theme::text2;
    return hovering() ? Theme::text2 : Theme::text3;
}

QString FoldRow::chevron() const
{
    return m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

double FoldRow::contentWidth() const
{
    double width = leading;
    if (m_count)
        width +=
            CapsuleTag::sizeFor(CountPill::textFor(*m_count), CountPill::pillFont(), true).width() + spacing;
    // With no count, a title 60 wide and a chevron 10 wide: 12 + 60 + 8 + 10 and the inset of 8
    // make 98. The hairline has no share in it.
    width += QFontMetricsF(titleFont()).horizontalAdvance(m_title) + spacing + chevronWidth();
    return width + trailingInset();
}

QSize FoldRow::sizeHint() const
{
    return QSize(static_cast<int>(std::ceil(contentWidth())), static_cast<int>(rowHeight));
}

QSize FoldRow::minimumSizeHint() const
{
    return QSize(0, static_cast<int>(rowHeight));
}

void FoldRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = leading;
    const double midY = height() / 2.0;
    if (m_count) {
        const QString text = CountPill::textFor(*m_count);
        const QSizeF pill = CapsuleTag::sizeFor(text, CountPill::pillFont(), true);
        CapsuleTag::paint(p, QRectF(QPointF(x, midY - pill.height() / 2), pill), text, CountPill::pillFont(),
                          Theme::inkOnInk, Theme::ink, true);
        x += pill.width() + spacing;
    }
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(titleColor());
    p.drawText(QPointF(x, midY - metrics.height() / 2 + metrics.ascent()), m_title);
    x += metrics.horizontalAdvance(m_title) + spacing;
    const double chevron = chevronWidth();
    Symbols::draw(p, QRectF(x, 0, chevron, height()), this->chevron(), Theme::caption.size, chevronColor());
    x += chevron;
    if (!m_count) {
        x += spacing;
        const double end = width() - trailingInset();
        // At 200 wide, with a title of 60 and a chevron of 10, the line runs from 98 to 192; at
        // the preferred width there is no room and it is left out.
        if (end > x)
            p.fillRect(QRectF(x, std::floor(midY), end - x, 1), Theme::lineHairline);
    }
}

} // namespace Zadizo
