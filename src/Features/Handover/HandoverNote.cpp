#include "Features/Handover/HandoverNote.h"

#include "DesignSystem/Styling.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

HandoverNote::HandoverNote(const QString& text, bool quiet, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("HandoverNote"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setContentsMargins(12, 0, 12, 8);
    Styling::textStyle(this, Theme::body);
    setText(text);
    m_quiet = !quiet;
    setQuiet(quiet);
}

void HandoverNote::setQuiet(bool quiet)
{
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, quiet ? Theme::text2 : Theme::text1);
    setPalette(palette);
}

} // namespace Zadizo
