/*
 * Decides from each sync() call whether a name goes up, stays or comes down, while a sleeping task
 * takes it down after the set duration.
 */
#include "Features/Venue/NameCardModel.h"

namespace Zadizo {

NameCardModel::NameCardModel(Clock::Duration duration, Clock& clock) : m_duration(duration), m_clock(clock) {}

NameCardModel::~NameCardModel()
{
    m_expiry.cancel();
}

void NameCardModel::sync(const std::optional<QString>& act, const std::optional<QString>& presenterName,
                         bool playing)
{
    if (!act) {
        // Forgetting the act lets the same one show its card again after an empty stage.
        m_shownFor.reset();
        hide();
        return;
    }
    if (presenterName && playing) {
        // Once per act: a card that is up, or was taken down, stays as it is.
        if (m_shownFor == act)
            return;
        m_shownFor = act;
        show(*presenterName);
        return;
    }
    // The act stays remembered here, so a picture that stops and resumes brings no second card.
    hide();
}

void NameCardModel::show(const QString& shown)
{
    // Otherwise the previous card's timer could take the new one down early.
    m_expiry.cancel();
    name = shown;
    m_expiry = spawn([this, watch = m_guard.watch(), &clock = m_clock,
                      duration = m_duration](CancelToken cancel) -> Task<> {
        co_await clock.sleep(duration, cancel);
        // The model may be gone after the sleep, so the watch is tested before name is touched.
        if (!watch || cancel.isCancelled())
            co_return;
        name = std::nullopt;
    });
}

void NameCardModel::hide()
{
    m_expiry.cancel();
    m_expiry = TaskHandle();
    if (name.peek())
        name = std::nullopt;
}

} // namespace Zadizo
