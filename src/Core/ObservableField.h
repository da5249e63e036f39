#pragma once

#include <memory>
#include <vector>

namespace Zadizo {

struct TrackingScopeState;

// Base of every tracked field: remembers the tracking scopes that read it and fires them once on change.
class ObservableField
{
public:
    ObservableField() = default;
    ObservableField(const ObservableField&) = delete;
    ObservableField& operator=(const ObservableField&) = delete;

protected:
    ~ObservableField() = default;
    void noteRead() const;
    void noteWillChange();

private:
    mutable std::vector<std::weak_ptr<TrackingScopeState>> m_observers;
};

} // namespace Zadizo
