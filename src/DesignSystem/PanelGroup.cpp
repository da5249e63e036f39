/*
 * Stacks rows in a vertical layout and paints a rounded card behind them. The layout leaves 8
 * above the first row and 8 below the last but none at the sides, so rows reach the card's edges.
 */
#include "DesignSystem/PanelGroup.h"

#include "DesignSystem/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Zadizo {

PanelGroup::PanelGroup(QWidget* parent) : QWidget(parent), m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(0, 8, 0, 8);
    m_content->setSpacing(0);
}

void PanelGroup::addRow(QWidget* row)
{
    m_content->addWidget(row);
}

void PanelGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), Theme::groupRadius, Theme::groupRadius);
    p.fillPath(card, Theme::bgRaised);
}

} // namespace Zadizo
