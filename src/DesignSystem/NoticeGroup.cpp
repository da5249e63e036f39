/*
 * Stacks a symbol, two labels and a button in one column and adds that column to the group as a
 * single row. The symbol is drawn by a small local widget that measures itself from the symbol
 * font. The stack is the parent of all four items, and the group keeps plain pointers to the
 * labels and the button for its accessors.
 */
#include "DesignSystem/NoticeGroup.h"

#include "DesignSystem/PlainLabel.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace Zadizo {

namespace {

// A symbol at the size of a text style.
class SymbolMark final : public QWidget
{
public:
    SymbolMark(const QString& name, const Tokens::TextStyle& style, const QColor& color, QWidget* parent)
        : QWidget(parent), m_name(name), m_size(style.size), m_color(color)
    {
        const QFontMetricsF metrics(Symbols::font(m_size));
        // The name and size have no setters, so the widget can be measured once and fixed here.
        // Rounding up keeps a fractional glyph width from being clipped.
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(Symbols::character(name)))),
                     static_cast<int>(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::draw(p, QRectF(rect()), m_name, m_size, m_color);
    }

private:
    QString m_name;
    double m_size;
    QColor m_color;
};

QLabel* centred(QLabel* label)
{
    // Centres the lines inside the label; the alignment given to the layout below only centres the
    // label as a whole.
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

NoticeGroup::NoticeGroup(const QString& symbolName, const QString& title, const QString& text,
                         const QString& buttonLabel, QWidget* parent)
    : PanelGroup(parent)
{
    auto* stack = new QWidget(this);
    auto* column = new QVBoxLayout(stack);
    // The gaps are the stack's spacing of 4 plus what each item adds: 8 under the symbol, 12 over the button.
    column->setContentsMargins(0, 16, 0, 16);
    // Turns off the style's default spacing, which would be added to the explicit gaps of 12, 4
    // and 16.
    column->setSpacing(0);
    auto* symbol = new SymbolMark(symbolName, Theme::clock, Theme::text3, stack);
    m_title = centred(PlainLabel::make(title, Theme::title, Theme::text1, stack));
    m_text = centred(PlainLabel::make(text, Theme::micro, Theme::text2, stack));
    m_button = new StyledButton(ButtonStyles::capsulePrimary, buttonLabel, stack);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(4 + 8);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addSpacing(4 + 12);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    addRow(stack);
}

} // namespace Zadizo
