/*
 * Builds a wrapped text label that can switch between two text colours.
 */
#include "Features/Handover/HandoverNote.h"

#include "DesignSystem/PlainLabel.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

HandoverNote::HandoverNote(const QString& text, bool quiet, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("HandoverNote"));
    m_quiet = quiet;
    PlainLabel::apply(*this, Theme::body, quiet ? Theme::text2 : Theme::text1);
    setWordWrap(true);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setContentsMargins(12, 0, 12, 8);
    setText(text);
}

void HandoverNote::setQuiet(bool quiet)
{
    // Asking for the tone already on show does nothing, so callers may set it on each render
    // without restyling the label.
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    PlainLabel::setColor(*this, quiet ? Theme::text2 : Theme::text1);
}

} // namespace Zadizo
