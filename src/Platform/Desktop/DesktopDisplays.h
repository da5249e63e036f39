#pragma once

#include "Core/Displays.h"
#include "Platform/Desktop/RandrLayout.h"

#include <memory>
#include <optional>

class QScreen;

namespace Zadizo {

// The displays of the running X desktop through RandR 1.5 (monitors and outputs both), on Qt's own X
// connection. Without RandR (another platform, an old server) it falls back to Qt's screens alone: ids by
// screen name, nothing mirrored, mirroring never ended.
class DesktopDisplays final : public Displays
{
    Q_OBJECT

public:
    explicit DesktopDisplays(QObject* parent = nullptr);
    ~DesktopDisplays() override;

    QList<OnlineDisplay> online() const override;
    QList<DisplayScreen> screens() const override;
    std::optional<DisplayScreen> mainScreen() const override;
    bool endMirroring(DisplayID id) override;
    void moveCursor(DisplayID id, QPoint point) override;

    // The display behind one of Qt's screens.
    std::optional<DisplayID> idOf(const QScreen& screen) const;
    bool usesRandr() const;

    // The id a screen gets without RandR: from its name, never 0.
    static DisplayID fallbackID(const QString& screenName);

private:
    class RandrReader;

    void noteChange();
    void watch(QScreen* screen);
    const RandrLayout& layout() const;
    DisplayScreen describe(const QScreen& screen, const QList<OnlineDisplay>& online) const;

    std::unique_ptr<RandrReader> m_randr;
    mutable std::optional<RandrLayout> m_layout;
    bool m_notePending = false;
};

} // namespace Zadizo
