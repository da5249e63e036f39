/*
 * Lays out a mark widget and a plain text label in one row, with the order fixed at construction;
 * later only the text can be changed.
 */
#include "Features/Handover/MarkedLabel.h"

#include "DesignSystem/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace Zadizo {

MarkedLabel::MarkedLabel(QWidget* mark, const QString& text, double gap, Order order, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(text, this))
{
    m_text->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Layout spacing is in whole pixels, so a fractional gap is rounded: 4.6 becomes 5.
    layout->setSpacing(static_cast<int>(std::lround(gap)));
    // The label takes ownership of the mark, so a caller may pass one made without a parent, as
    // symbol() does.
    mark->setParent(this);
    if (order == Order::markFirst) {
        layout->addWidget(mark, 0, Qt::AlignVCenter);
        layout->addWidget(m_text, 0, Qt::AlignVCenter);
    } else {
        layout->addWidget(m_text, 0, Qt::AlignVCenter);
        layout->addWidget(mark, 0, Qt::AlignVCenter);
    }
}

QLabel* MarkedLabel::symbol(const QString& name, double textSize)
{
    auto* mark = new QLabel(Symbols::character(name));
    mark->setTextFormat(Qt::PlainText);
    mark->setFont(Symbols::font(textSize));
    return mark;
}

void MarkedLabel::setText(const QString& text)
{
    m_text->setText(text);
}

QString MarkedLabel::text() const
{
    return m_text->text();
}

} // namespace Zadizo
