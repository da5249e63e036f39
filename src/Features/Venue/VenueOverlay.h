#pragma once

#include "Core/Clock.h"
#include "DesignSystem/FrameTicker.h"
#include "Features/Venue/JoinMarkCode.h"

#include <QWidget>

namespace Zadizo {

class AbsoluteFrameTicker;

// A drawing laid over the venue picture: it never takes pointer events, and it fades in and out. Fully faded
// out it is hidden, so it costs nothing. Subclasses draw one picture for a size through draw().
class VenueOverlay : public QWidget
{
public:
    VenueOverlay(double fadeSeconds, Clock& clock, QWidget* parent);

    // Fades towards shown or hidden from wherever the fade stands; without animation it jumps there.
    void setShown(bool shown, bool animated = true);
    bool shown() const { return m_shown; }
    // 0 to 1, eased in and out.
    double opacity() const { return m_opacity; }

protected:
    virtual void draw(QPainter& painter, QSizeF size) = 0;
    void paintEvent(QPaintEvent* event) override;
    Clock& clock() const { return m_clock; }

private:
    void frame();

    Clock& m_clock;
    Clock::Duration m_length;
    FrameTicker m_frames;
    bool m_shown = false;
    double m_opacity = 0;
    double m_from = 0;
    Clock::Instant m_start{};
};

// An overlay that shows a presenter's name.
class NamedOverlay : public VenueOverlay
{
public:
    using VenueOverlay::VenueOverlay;

    void setName(const QString& name);
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

// An overlay that carries the join ring: the code's digits, kept from when the code is set, and the ring's
// schedule on absolute time.
class RingOverlay : public VenueOverlay
{
public:
    RingOverlay(double fadeSeconds, Clock& clock, QWidget* parent);

    void setCode(const QString& code);
    const QString& code() const { return m_code; }
    // Freezes the ring.
    void setStill(bool still);
    // The moment the ring is drawn at, in seconds since 2001-01-01 00:00:00 UTC.
    double time() const;

protected:
    const JoinMarkCode::Digits& digits() const { return m_digits; }

private:
    QString m_code;
    JoinMarkCode::Digits m_digits;
    AbsoluteFrameTicker* m_ticker;
};

} // namespace Zadizo
