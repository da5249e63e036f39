#pragma once

#include <QWidget>

class QLabel;

namespace Zadizo {

// A button's label: a mark (a symbol, a dot) and a text side by side, centred vertically. Both take the
// button's label colour and the text its font.
class MarkedLabel : public QWidget
{
    Q_OBJECT

public:
    enum class Order { markFirst, textFirst };

    MarkedLabel(QWidget* mark, const QString& text, double gap, Order order, QWidget* parent = nullptr);

    // The symbol as a mark, at the size of text of textSize pixels.
    static QLabel* symbol(const QString& name, double textSize);

    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_text;
};

} // namespace Zadizo
