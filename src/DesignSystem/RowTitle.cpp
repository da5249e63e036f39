/*
 * Stacks one or two MarqueeText lines in a vertical layout. The title line lives as long as the
 * widget, while the subtitle line is created and deleted by setSubtitle, which the constructor
 * uses too. m_clock is kept so that a subtitle added later runs on the same clock.
 */
#include "DesignSystem/RowTitle.h"

#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/Theme.h"

#include <QVBoxLayout>

namespace Zadizo {

RowTitle::RowTitle(const QString& title, const std::optional<QString>& subtitle,
                   const Tokens::TextStyle& style, bool dimmed, Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_dimmed(dimmed)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new MarqueeText(title, style, titleColor(), clock, this);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    setSubtitle(subtitle);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QColor RowTitle::titleColor() const
{
    return m_dimmed ? Theme::text2 : Theme::text1;
}

QColor RowTitle::subtitleColor() const
{
    return m_dimmed ? Theme::text3 : Theme::text2;
}

void RowTitle::setTitle(const QString& title)
{
    m_title->setText(title);
}

void RowTitle::setSubtitle(const std::optional<QString>& subtitle)
{
    if (!subtitle) {
        // Deleting the child also takes it out of the layout. Clearing the pointer lets a later
        // call build a new line. An empty string is still a subtitle; only an absent value removes
        // the line.
        delete m_subtitle;
        m_subtitle = nullptr;
        updateGeometry();
        return;
    }
    if (m_subtitle) {
        m_subtitle->setText(*subtitle);
        return;
    }
    m_subtitle = new MarqueeText(*subtitle, Theme::micro, subtitleColor(), m_clock, this);
    layout()->addWidget(m_subtitle);
    layout()->setAlignment(m_subtitle, Qt::AlignLeft);
    updateGeometry();
}

void RowTitle::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    // Dimming moves both lines one step down: the title from text1 to text2, the subtitle from
    // text2 to text3.
    m_title->setColor(titleColor());
    if (m_subtitle)
        m_subtitle->setColor(subtitleColor());
}

} // namespace Zadizo
