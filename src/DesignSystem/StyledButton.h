#pragma once

#include "DesignSystem/ButtonLook.h"
#include "DesignSystem/ButtonStyle.h"
#include "DesignSystem/HoverFlag.h"

#include <QAbstractButton>

namespace Zadizo {

// A panel button: draws ButtonLook::of(style, hovering, pressed) around a text, a symbol or a content
// widget. It never takes keyboard focus, so clicking it leaves the caret in the text field where it is.
class StyledButton : public QAbstractButton
{
    Q_OBJECT

public:
    StyledButton(const ButtonStyle& style, const QString& text, QWidget* parent = nullptr);
    // A whole widget as the label (a row for panelRow, a dot and a text for the status pill). The
    // button hands the label colour on through the content's palette (WindowText) and, where the style
    // names a text style, its font.
    StyledButton(const ButtonStyle& style, QWidget* content, QWidget* parent = nullptr);
    static StyledButton* symbol(const ButtonStyle& style, const QString& symbolName,
                                QWidget* parent = nullptr);
    ~StyledButton() override;

    void setButtonStyle(const ButtonStyle& style);
    // The text of a text button ("Launch" becoming "Launch anyway").
    void setLabel(const QString& text);
    const ButtonStyle& buttonStyle() const { return m_style; }
    QString label() const { return m_text; }
    bool hovering() const { return m_hover->value(); }
    ButtonLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    struct Bare
    {
    };
    StyledButton(Bare, const ButtonStyle& style, QWidget* parent);
    void applyMeasures();
    void lookChanged();
    QFont labelFont(const ButtonLook& look) const;
    QSizeF labelSize(const ButtonLook& look) const;

    ButtonStyle m_style;
    QString m_text;
    QString m_symbol;
    QWidget* m_content = nullptr;
    HoverFlag* m_hover = nullptr;
};

} // namespace Zadizo
