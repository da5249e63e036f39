/*
 * Builds a row from one label; the stretch added after it takes the spare width and keeps the
 * label at the leading edge.
 */
#include "DesignSystem/GroupLabel.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

#include <QLabel>

namespace Zadizo {

GroupLabel::GroupLabel(const QString& title, QWidget* parent)
    : PanelRow(32, 12, parent), m_label(new QLabel(title, this))
{
    // Keeps a title with markup characters from being shown as rich text.
    m_label->setTextFormat(Qt::PlainText);
    Styling::textStyle(m_label, Theme::bodyMedium);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Theme::text2);
    m_label->setPalette(palette);
    addWidget(m_label);
    addStretch();
}

} // namespace Zadizo
