#pragma once

#include "DesignSystem/Tokens.h"

#include <QColor>
#include <QWidget>

namespace Zadizo {

// One line of plain text in a style and a colour, cut with "…" at its end when its row gives it less room
// than it needs.
class ElidedText : public QWidget
{
    Q_OBJECT

public:
    ElidedText(const QString& text, const Tokens::TextStyle& style, const QColor& color,
               QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // What the width it has now shows.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace Zadizo
