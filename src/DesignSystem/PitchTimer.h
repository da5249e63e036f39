#pragma once

#include "Core/Clock.h"

#include <QDateTime>
#include <QWidget>

namespace Zadizo {

// Minutes and seconds since an act started, redrawn every second counted from when the timer is made.
class PitchTimer : public QWidget
{
    Q_OBJECT

public:
    PitchTimer(const QDateTime& start, bool on, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~PitchTimer() override;

    // A new act: the text follows the new start at once; the ticks keep their rhythm.
    void setStart(const QDateTime& start);
    void setOn(bool on);
    QString text() const { return m_text; }
    QColor color() const;
    // "mm:ss" of the whole seconds elapsed, none before the start; minutes are not capped.
    static QString textFor(double elapsedSeconds);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();
    void refresh();

    QDateTime m_start;
    bool m_on;
    Clock& m_clock;
    QString m_text;
    Clock::TimerId m_timer = 0;
};

} // namespace Zadizo
