#pragma once

#include "Core/Displays.h"
#include "Core/LifetimeGuard.h"
#include "Core/Tracked.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

namespace Zadizo {

// Which display carries the venue, the displays the host may choose from, and whether the choice still
// stands after the attached displays change. Main thread only; lives as long as the process.
class VenueModel final
{
public:
    // One display the host may choose.
    struct ExternalDisplay
    {
        DisplayID id = 0;
        QString name;

        friend bool operator==(const ExternalDisplay&, const ExternalDisplay&) = default;
    };

    // The name of a display no screen describes.
    static const QString unnamedDisplay;
    // More are not asked for: no venue has that many displays.
    static constexpr int maxOnlineDisplays = 16;

    explicit VenueModel(Displays& displays);
    ~VenueModel();
    VenueModel(const VenueModel&) = delete;
    VenueModel& operator=(const VenueModel&) = delete;

    // The display that carries the venue; none while no venue screen is chosen.
    Tracked<std::optional<DisplayID>> displayID;
    // One more after every change of the attached displays; readers of externals() depend on it.
    Tracked<qint64> displayGeneration{0};
    // The venue keeps a lone external display after the computer's own screen went away (lid closed).
    Tracked<bool> holdsOnlyScreen{false};
    // Asked before a lone external display is kept: whether a phone holds the controls.
    std::function<bool()> handedOver = [] { return false; };

    // The displays the host may choose, afresh on every read.
    QList<ExternalDisplay> externals() const;
    // Chooses a display for the venue, taking it out of mirroring first. A display that is not online, is
    // the computer's own, or stays mirrored is not chosen.
    void project(DisplayID id);
    void stopProjecting();

private:
    void displaysChanged();
    QList<OnlineDisplay> onlineDisplays() const;
    QString name(DisplayID id) const;

    Displays& m_displays;
    QMetaObject::Connection m_observer;
    LifetimeGuard m_guard;
};

inline size_t qHash(const VenueModel::ExternalDisplay& display, size_t seed = 0)
{
    return qHashMulti(seed, display.id, display.name);
}

} // namespace Zadizo
