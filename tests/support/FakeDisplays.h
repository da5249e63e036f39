#pragma once

#include "Core/Displays.h"

#include <QPair>

#include <algorithm>

namespace Zadizo::Test {

// Displays a test sets. Each display shows as a screen of its own unless the test lists the screens itself;
// the main screen is the first screen unless set. announce() tells the listeners, as the desktop would.
class FakeDisplays final : public Displays
{
    Q_OBJECT

public:
    QList<OnlineDisplay> displays;
    std::optional<QList<DisplayScreen>> screenList;
    std::optional<DisplayID> main;
    // What endMirroring answers; a taken end also clears the display's mirroring when landsAtOnce.
    bool mirrorEndTaken = true;
    bool landsAtOnce = false;
    QList<DisplayID> mirrorEnds;
    QList<QPair<DisplayID, QPoint>> cursorMoves;

    void set(QList<OnlineDisplay> next, std::optional<DisplayID> mainDisplay = std::nullopt)
    {
        displays = std::move(next);
        main = mainDisplay;
        Q_EMIT changed();
    }
    void announce() { Q_EMIT changed(); }

    QList<OnlineDisplay> online() const override { return displays; }
    QList<DisplayScreen> screens() const override
    {
        if (screenList)
            return *screenList;
        QList<DisplayScreen> result;
        for (const OnlineDisplay& d : displays)
            result.append({d.id, d.name, d.bounds});
        return result;
    }
    std::optional<DisplayScreen> mainScreen() const override
    {
        const QList<DisplayScreen> all = screens();
        if (all.isEmpty())
            return std::nullopt;
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const DisplayScreen& s) { return main && s.id == main; });
        return it != all.end() ? *it : all.first();
    }
    bool endMirroring(DisplayID id) override
    {
        mirrorEnds.append(id);
        if (mirrorEndTaken && landsAtOnce)
            for (OnlineDisplay& d : displays)
                if (d.id == id)
                    d.mirrored = false;
        return mirrorEndTaken;
    }
    void moveCursor(DisplayID id, QPoint point) override { cursorMoves.append({id, point}); }
};

} // namespace Zadizo::Test
