/*
 * Creates or restyles QLabels: make sends a new label through apply, which sets the plain format,
 * then the font, then the colour through setColor.
 */
#include "DesignSystem/PlainLabel.h"

#include "DesignSystem/Styling.h"

#include <QLabel>

namespace Zadizo::PlainLabel {

QLabel* make(const QString& text, const Tokens::TextStyle& style, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    apply(*label, style, color);
    label->setText(text);
    return label;
}

void apply(QLabel& label, const Tokens::TextStyle& style, const QColor& color)
{
    label.setTextFormat(Qt::PlainText);
    Styling::textStyle(&label, style);
    setColor(label, color);
}

void setColor(QLabel& label, const QColor& color)
{
    // Starts from the label's current palette, so its other colour roles stay as they are.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace Zadizo::PlainLabel
