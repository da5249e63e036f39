#pragma once

#include "DesignSystem/Tokens.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// Labels that show their text as written, never as markup, in a text style and a colour.
namespace Zadizo::PlainLabel {

QLabel* make(const QString& text, const Tokens::TextStyle& style, const QColor& color,
             QWidget* parent = nullptr);
// Makes a label plain and gives it the style and the colour.
void apply(QLabel& label, const Tokens::TextStyle& style, const QColor& color);
void setColor(QLabel& label, const QColor& color);

} // namespace Zadizo::PlainLabel
