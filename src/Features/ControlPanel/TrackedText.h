#pragma once

#include "Core/Tracked.h"
#include "Features/ControlPanel/PanelText.h"

#include <QString>

#include <functional>
#include <limits>
#include <utility>

namespace Zadizo {

// A tracked text field of a model that views write directly: a write keeps to the field's length limit
// (UTF-16 units, cut after the last whole character), and one that changes the text tells the owner.
class TrackedText : public Tracked<QString>
{
public:
    static constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

    explicit TrackedText(qsizetype limit = unlimited, std::function<void()> changed = {})
        : m_limit(limit), m_changed(std::move(changed))
    {
    }

    TrackedText& operator=(QString value)
    {
        set(std::move(value));
        return *this;
    }
    void set(QString value)
    {
        value = PanelText::limited(value, m_limit);
        const bool changes = value != peek();
        Tracked::set(std::move(value));
        if (changes && m_changed)
            m_changed();
    }
    // Edits would bypass the limit.
    template<class F> void modify(F&&) = delete;

    qsizetype limit() const { return m_limit; }

private:
    qsizetype m_limit;
    std::function<void()> m_changed;
};

} // namespace Zadizo
