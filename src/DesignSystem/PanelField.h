#pragma once

#include "Core/Clock.h"
#include "DesignSystem/FrameTicker.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;

namespace Zadizo {

// The panel's one-line text field in a capsule. Return emits submitted(), Escape emits cancelled();
// it never clears its text or moves focus by itself. Raising or lowering the shake counter swings the
// field sideways, three periods per unit of change within 0.3 s; the swing is drawn in 8-point margins
// at both sides, which are layout padding for a free-standing field and drawing room for an inline one,
// so nothing around it moves and nothing is clipped.
class PanelField : public QWidget
{
    Q_OBJECT

public:
    static constexpr double height = 32;
    static constexpr double margin = 8;
    static constexpr double shakeSeconds = 0.3;

    PanelField(const QString& placeholder, bool autofocus, bool isInline, Clock& clock = Clock::system(),
               QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without emitting textEdited.
    void setText(const QString& text);
    void setPlaceholder(const QString& placeholder);

    std::int64_t shake() const { return m_shake; }
    void setShake(std::int64_t shake);
    // The sideways shift drawn now, points.
    double shakeShift() const;
    static double shakeShiftAt(double value);

    bool focused() const;
    QLineEdit* editor() const { return m_editor; }
    // The capsule as drawn now, in this widget's coordinates.
    QRectF capsuleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void textEdited(const QString& text);
    void submitted();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double animatedValue() const;
    void placeEditor();
    void frame();

    QLineEdit* m_editor;
    Clock& m_clock;
    bool m_autofocus;
    std::int64_t m_shake = 0;
    // The running swing: from the value shown when the counter changed to the new counter.
    double m_from = 0;
    std::optional<Clock::Instant> m_swingStart;
    FrameTicker m_frames;
};

} // namespace Zadizo
