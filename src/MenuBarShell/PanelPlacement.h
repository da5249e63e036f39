#pragma once

#include "Platform/Desktop/Screens.h"

#include <QRect>
#include <QVariant>

#include <functional>
#include <optional>

namespace Zadizo {

// Where the floating panel and its flyout stand. Pure functions over the screens as they are now, in Qt's
// desktop coordinates (top-left origin, y downwards): the window code asks, these decide.
class PanelPlacement
{
public:
    using AllowedScreens = std::function<bool(const ScreenInfo&)>;

    // Gap between the panel's default place and the right and top edges of the visible frame.
    static constexpr int defaultRightGap = 16;
    static constexpr int defaultTopGap = 8;
    // Gap between an area of the panel and the flyout under it, and between the flyout and the screen's
    // bottom.
    static constexpr int flyoutGap = 8;

    struct Anchors
    {
        bool top = true;   // a size change keeps the top edge (false: the bottom edge)
        bool right = true; // a size change keeps the right edge (false: the left edge)
        bool operator==(const Anchors&) const = default;
    };

    static bool isAllowed(const AllowedScreens& allowed, const ScreenInfo& screen);
    static bool hasAllowedScreen(const QList<ScreenInfo>& screens, const AllowedScreens& allowed);

    // The primary screen when allowed, else the first allowed one, else the primary, else the first at all.
    static std::optional<ScreenInfo> homeScreen(const QList<ScreenInfo>& screens, const QString& primary,
                                                const AllowedScreens& allowed);

    // The screen that holds the largest part of the frame; none when the frame meets no screen.
    static std::optional<ScreenInfo> screenOf(const QRect& frame, const QList<ScreenInfo>& screens);
    static std::optional<ScreenInfo> byName(const QList<ScreenInfo>& screens, const QString& name);

    // The rectangle moved just far enough to lie inside the visible frame. One wider than the frame gets its
    // left edge on the frame's left edge; one taller gets its top edge on the frame's top, so the title strip
    // stays reachable.
    static QRect clamped(const QRect& rect, const QRect& visibleFrame);
    // The same against the first screen the rectangle meets, else the home screen.
    static QRect clamped(const QRect& rect, const QList<ScreenInfo>& screens, const QString& primary,
                         const AllowedScreens& allowed);

    // The top-left corner of a panel of this width at its default place: the top right of the visible frame.
    static QPoint defaultPlace(int width, const QRect& visibleFrame);

    // The saved value as x and y, when it holds exactly four finite numbers (numbers read back from a
    // settings file as text count as numbers).
    static std::optional<QPoint> savedOrigin(const QVariant& stored);
    // The value written for a frame.
    static QVariant savedValue(const QRect& frame);
    // The saved place with the panel's current size, unless the first screen it meets is not allowed or it
    // meets none.
    static std::optional<QRect> savedFrame(const QVariant& stored, const QSize& size,
                                           const QList<ScreenInfo>& screens, const AllowedScreens& allowed);

    // Whether the panel stands in the top and right halves of the screen's whole frame.
    static Anchors anchors(const QRect& frame, const QRect& screenFrame);
    // The frame of the new size that keeps the anchored edges where they are.
    static QRect resized(const QRect& frame, const QSize& size, const Anchors& anchors);

    // The flyout's frame under an area of the panel (both in desktop coordinates): as wide as the area, 8
    // below it, as tall as the content up to 8 above the bottom of the visible frame. None when the area
    // has no width or there is no room left below it.
    static std::optional<QRect> flyoutFrame(const QRect& area, const QRect& visibleFrame, int contentHeight);
};

} // namespace Zadizo
