#pragma once

#include "Core/Tracked.h"
#include "Features/Venue/JoinColumn.h"
#include "Features/Venue/VenueOverlay.h"

#include <QDateTime>

#include <optional>

namespace Zadizo {

// The join code in front of the audience for a while: the picture dimmed, a card with the ring beside the
// code and its captions, and the seconds left in the bottom-trailing corner.
class JoinCard final : public RingOverlay
{
public:
    // until: when the join code leaves the venue screen, owned by the control panel's model.
    explicit JoinCard(const Tracked<std::optional<QDateTime>>& until, Clock& clock = Clock::system(),
                      QWidget* parent = nullptr);
    ~JoinCard() override;

    // setStill freezes the ring; the countdown keeps counting.
    const QString& countdown() const { return m_countdown; }

    struct Layout
    {
        double k;
        QRectF card;
        QRectF disc;
        JoinColumn::Layout column;
        QRectF countdown;
        QFont countdownFont;
    };
    static Layout layout(const QString& code, const QString& countdown, QSizeF size);
    static void paint(QPainter& painter, QSizeF size, const QString& code, const JoinMarkCode::Digits& digits,
                      double t, const QString& countdown);

protected:
    void draw(QPainter& painter, QSizeF size) override;
    bool event(QEvent* event) override;

private:
    void tick();
    void refresh();

    const Tracked<std::optional<QDateTime>>& m_until;
    QString m_countdown;
    Clock::TimerId m_timer = 0;
};

} // namespace Zadizo
