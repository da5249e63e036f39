/*
 * Lays items out between two spacers, each add call inserting just before the trailing one, so
 * items stand in call order.
 */
#include "DesignSystem/PanelRow.h"

#include <QHBoxLayout>

#include <cmath>

namespace Zadizo {

PanelRow::PanelRow(double height, double gutter, QWidget* parent)
    : QWidget(parent), m_line(new QHBoxLayout(this))
{
    const int g = static_cast<int>(std::lround(gutter));
    m_line->setContentsMargins(g, 0, g, 0);
    m_line->setSpacing(0);
    // Zero-stretch spacers centre the items; any stretch the caller adds outweighs them.
    m_line->addStretch(0);
    m_line->addStretch(0);
    m_end = 1;
    setFixedHeight(static_cast<int>(std::lround(height)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void PanelRow::addWidget(QWidget* item, int stretch)
{
    // The trailing spacer starts at index 1: the first item takes 1, the spacer moves to 2, and
    // the increment follows it.
    m_line->insertWidget(m_end++, item, stretch, Qt::AlignVCenter);
}

void PanelRow::addStretch()
{
    m_line->insertStretch(m_end++, 1);
}

void PanelRow::addSpacing(double points)
{
    m_line->insertSpacing(m_end++, static_cast<int>(std::lround(points)));
}

} // namespace Zadizo
