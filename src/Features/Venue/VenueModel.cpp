#include "Features/Venue/VenueModel.h"

#include "Core/MainQueue.h"
#include "Features/Venue/VenueDisplaySafety.h"

#include <algorithm>

namespace Zadizo {

const QString VenueModel::unnamedDisplay = QStringLiteral("External display");

namespace {

const OnlineDisplay* find(const QList<OnlineDisplay>& displays, DisplayID id)
{
    const auto it =
        std::find_if(displays.begin(), displays.end(), [id](const OnlineDisplay& d) { return d.id == id; });
    return it == displays.end() ? nullptr : &*it;
}

} // namespace

VenueModel::VenueModel(Displays& displays) : m_displays(displays)
{
    // The work waits for a later turn, so it never runs inside the desktop's own notice.
    m_observer = QObject::connect(&displays, &Displays::changed, [this] {
        MainQueue::post([this, alive = m_guard.watch()] {
            if (alive)
                displaysChanged();
        });
    });
}

VenueModel::~VenueModel()
{
    QObject::disconnect(m_observer);
}

QList<OnlineDisplay> VenueModel::onlineDisplays() const
{
    return m_displays.online().mid(0, maxOnlineDisplays);
}

QString VenueModel::name(DisplayID id) const
{
    const QList<DisplayScreen> screens = m_displays.screens();
    const auto screen =
        std::find_if(screens.begin(), screens.end(), [id](const DisplayScreen& s) { return s.id == id; });
    return screen != screens.end() ? screen->name : unnamedDisplay;
}

QList<VenueModel::ExternalDisplay> VenueModel::externals() const
{
    (void)displayGeneration.get();
    const QList<OnlineDisplay> online = onlineDisplays();
    if (online.size() < 2 && !holdsOnlyScreen.get())
        return {};
    QList<ExternalDisplay> result;
    for (const OnlineDisplay& display : online)
        if (!display.builtIn)
            result.append({display.id, name(display.id)});
    return result;
}

void VenueModel::project(DisplayID id)
{
    const QList<OnlineDisplay> online = onlineDisplays();
    const OnlineDisplay* target = find(online, id);
    if (online.size() < 2 || !target || target->builtIn)
        return;
    // A display that stays mirrored would be recorded with nothing on it: the service would hear of a stage
    // and the panel say "connected". An end that the desktop took but has not shown yet is re-checked by the
    // next change of the displays.
    if (target->mirrored && !m_displays.endMirroring(id))
        return;
    displayID = id;
}

void VenueModel::stopProjecting()
{
    displayID = std::nullopt;
    holdsOnlyScreen = false;
}

void VenueModel::displaysChanged()
{
    displayGeneration = displayGeneration.peek() + 1;
    const QList<OnlineDisplay> online = onlineDisplays();
    if (!displayID.peek())
        return;
    const DisplayID current = *displayID.peek();
    const bool lone = online.size() == 1 && !online.first().builtIn;
    const bool safe = VenueDisplaySafety::isSafe(m_displays, current);

    if (lone) {
        if (holdsOnlyScreen.peek() || handedOver()) {
            holdsOnlyScreen = true;
            displayID = online.first().id;
        } else {
            stopProjecting();
        }
        return;
    }
    if (find(online, current) && online.size() > 1 && safe) {
        holdsOnlyScreen = false;
        return;
    }
    stopProjecting();
}

} // namespace Zadizo
