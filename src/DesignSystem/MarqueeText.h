#pragma once

#include "Core/Clock.h"
#include "DesignSystem/FrameTicker.h"
#include "DesignSystem/Tokens.h"

#include <QWidget>

#include <optional>

namespace Zadizo {

// One line of plain text. Cut off with a soft trailing fade when it does not fit; while the pointer rests
// on a cut-off text it scrolls left in an endless loop so the whole of it can be read.
class MarqueeText : public QWidget
{
    Q_OBJECT

public:
    static constexpr double gap = 40;   // between the end of the text and its repetition
    static constexpr double fade = 16;  // width of the trailing fade
    static constexpr double speed = 32; // points per second

    MarqueeText(const QString& text, const Tokens::TextStyle& style, const QColor& color,
                Clock& clock = Clock::system(), QWidget* parent = nullptr);

    void setText(const QString& text);
    void setColor(const QColor& color);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    QFont textFont() const { return m_font; }

    // The text's width on one line, and the width it has in its row (0 before the first layout).
    double fullWidth() const { return m_fullWidth; }
    double shownWidth() const { return m_shownWidth; }
    bool truncated() const { return m_laidOut && m_fullWidth > m_shownWidth; }
    bool scrolling() const { return m_hoverStart.has_value(); }
    // How far the text has moved left by now.
    double offset() const;
    // Scroll distance after the given time of hovering a text of the given width; wraps seamlessly.
    static double offsetAfter(double seconds, double fullWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void measure();
    void stopScrolling();

    QString m_text;
    QFont m_font;
    QColor m_color;
    Clock& m_clock;
    double m_fullWidth = 0;
    double m_shownWidth = 0;
    bool m_laidOut = false;
    std::optional<Clock::Instant> m_hoverStart;
    FrameTicker m_frames;
};

} // namespace Zadizo
