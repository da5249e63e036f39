#include "DesignSystem/RowTitle.h"

#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/Theme.h"

#include <QVBoxLayout>

namespace Zadizo {

RowTitle::RowTitle(const QString& title, const std::optional<QString>& subtitle,
                   const Tokens::TextStyle& style, bool dimmed, Clock& clock, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new MarqueeText(title, style, dimmed ? Theme::text2 : Theme::text1, clock, this);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    if (subtitle) {
        m_subtitle =
            new MarqueeText(*subtitle, Theme::micro, dimmed ? Theme::text3 : Theme::text2, clock, this);
        layout->addWidget(m_subtitle, 0, Qt::AlignLeft);
    }
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace Zadizo
