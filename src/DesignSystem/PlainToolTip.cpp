#include "DesignSystem/PlainToolTip.h"

#include <QWidget>

namespace Zadizo {

QString PlainToolTip::markup(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Escaped inside a rich-text block, every character shows literally, line breaks included.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void PlainToolTip::set(QWidget* widget, const QString& text)
{
    widget->setToolTip(markup(text));
}

} // namespace Zadizo
