/*
 * A text widget sized to its string, with a tone that picks its colour; both can change after
 * construction.
 */
#pragma once

#include <QWidget>

namespace Zadizo {

// A row's short status text.
class RowStatus : public QWidget
{
    Q_OBJECT

public:
    // Drawn in Theme::text2, Theme::text3 and Theme::text1, in this order.
    enum class Tone { muted, dim, strong };

    RowStatus(const QString& text, Tone tone, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTone(Tone tone);
    QString text() const { return m_text; }
    QColor color() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tone m_tone;
};

} // namespace Zadizo
