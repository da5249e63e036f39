/*
 * Computes rectangles for the panel and its flyout from the geometry and screen list passed in,
 * keeping no state between calls. A stored value passes savedOrigin's checks before savedFrame
 * joins its origin to the current size and tests the screen it meets. The list form of clamped
 * picks a screen, by contact first and by homeScreen otherwise, then hands over to the plain form.
 * The result of anchors tells resized which edges to hold.
 */
#include "MenuBarShell/PanelPlacement.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace Zadizo {

namespace {

// QRect's right() and bottom() are one short of the far edge; these are the edges themselves.
int farX(const QRect& r)
{
    return r.x() + r.width();
}

int farY(const QRect& r)
{
    return r.y() + r.height();
}

long long area(const QRect& r)
{
    // Widened before multiplying, so the product is not computed in int.
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

std::optional<ScreenInfo> firstMeeting(const QRect& rect, const QList<ScreenInfo>& screens)
{
    // List order decides here, not the size of the overlap, unlike screenOf.
    for (const ScreenInfo& screen : screens)
        if (screen.frame.intersects(rect))
            return screen;
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant& value)
{
    bool ok = false;
    double number = 0;
    // Types outside this list, such as booleans, are refused even where QVariant could convert
    // them.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        number = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        return std::nullopt;
    }
    // Text such as "inf" or "nan" converts successfully, so finiteness needs its own test.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

bool PanelPlacement::isAllowed(const AllowedScreens& allowed, const ScreenInfo& screen)
{
    // An empty function allows every screen.
    return !allowed || allowed(screen);
}

bool PanelPlacement::hasAllowedScreen(const QList<ScreenInfo>& screens, const AllowedScreens& allowed)
{
    return std::any_of(screens.begin(), screens.end(),
                       [&](const ScreenInfo& screen) { return isAllowed(allowed, screen); });
}

std::optional<ScreenInfo> PanelPlacement::homeScreen(const QList<ScreenInfo>& screens, const QString& primary,
                                                     const AllowedScreens& allowed)
{
    const auto main = byName(screens, primary);
    if (main && isAllowed(allowed, *main))
        return main;
    for (const ScreenInfo& screen : screens)
        if (isAllowed(allowed, screen))
            return screen;
    // Reached when no screen is allowed: the panel still gets a place, so callers must not take
    // the result as an allowed screen.
    if (main)
        return main;
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

std::optional<ScreenInfo> PanelPlacement::screenOf(const QRect& frame, const QList<ScreenInfo>& screens)
{
    std::optional<ScreenInfo> best;
    long long bestArea = 0;
    for (const ScreenInfo& screen : screens) {
        const long long shared = area(screen.frame.intersected(frame));
        // Strictly greater, so a tie goes to the earlier screen and a screen sharing nothing is
        // never chosen.
        if (shared > bestArea) {
            best = screen;
            bestArea = shared;
        }
    }
    return best;
}

std::optional<ScreenInfo> PanelPlacement::byName(const QList<ScreenInfo>& screens, const QString& name)
{
    for (const ScreenInfo& screen : screens)
        if (screen.name == name)
            return screen;
    return std::nullopt;
}

QRect PanelPlacement::clamped(const QRect& rect, const QRect& visibleFrame)
{
    const QRect& v = visibleFrame;
    // The inner max stops the right-hand limit from falling left of the frame. In a frame from 0
    // to 1920, a width of 400 at 1700 gives min(1520, 1700) = 1520; a width of 2000 at 50 gives
    // min(0, 50) = 0.
    const int x = std::min(std::max(v.x(), farX(v) - rect.width()), std::max(rect.x(), v.x()));
    // The top limit is applied last and so wins: with a frame from 30 to 1080, a height of 1200 at
    // 100 gives -120 first, then 30.
    const int y = std::max(v.y(), std::min(rect.y(), farY(v) - rect.height()));
    return QRect(QPoint(x, y), rect.size());
}

QRect PanelPlacement::clamped(const QRect& rect, const QList<ScreenInfo>& screens, const QString& primary,
                              const AllowedScreens& allowed)
{
    // A screen already met is used without asking the filter; only the fallback considers it.
    auto screen = firstMeeting(rect, screens);
    if (!screen)
        screen = homeScreen(screens, primary, allowed);
    return screen ? clamped(rect, screen->visibleFrame) : rect;
}

QPoint PanelPlacement::defaultPlace(int width, const QRect& visibleFrame)
{
    return QPoint(farX(visibleFrame) - width - defaultRightGap, visibleFrame.y() + defaultTopGap);
}

std::optional<QPoint> PanelPlacement::savedOrigin(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return std::nullopt;
    const QVariantList values = stored.toList();
    if (values.size() != 4)
        return std::nullopt;
    double numbers[4];
    for (int i = 0; i < 4; ++i) {
        const auto number = numberOf(values.at(i));
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    // Width and height had to be valid numbers too, but only the position is used.
    return QPoint(static_cast<int>(std::lround(numbers[0])), static_cast<int>(std::lround(numbers[1])));
}

QVariant PanelPlacement::savedValue(const QRect& frame)
{
    return QVariantList{double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
}

std::optional<QRect> PanelPlacement::savedFrame(const QVariant& stored, const QSize& size,
                                                const QList<ScreenInfo>& screens,
                                                const AllowedScreens& allowed)
{
    const auto origin = savedOrigin(stored);
    if (!origin)
        return std::nullopt;
    const QRect frame(*origin, size);
    const auto screen = firstMeeting(frame, screens);
    if (!screen || !isAllowed(allowed, *screen))
        return std::nullopt;
    // Returned as saved, so it may still hang partly off the screen.
    return frame;
}

PanelPlacement::Anchors PanelPlacement::anchors(const QRect& frame, const QRect& screenFrame)
{
    // Centres doubled so that odd sizes compare exactly.
    const int frameMidX2 = 2 * frame.x() + frame.width();
    const int frameMidY2 = 2 * frame.y() + frame.height();
    const int screenMidX2 = 2 * screenFrame.x() + screenFrame.width();
    const int screenMidY2 = 2 * screenFrame.y() + screenFrame.height();
    // Both tests are strict, so a panel centred exactly counts as bottom and left. On a screen
    // from 0 to 1920, width 400 at 760 gives 1920 against 1920, not right; width 401 gives 1921,
    // right.
    return Anchors{frameMidY2<screenMidY2, frameMidX2> screenMidX2};
}

QRect PanelPlacement::resized(const QRect& frame, const QSize& size, const Anchors& anchors)
{
    // Growing from 400 to 500 wide at x 1504 with the right edge held gives 1904 - 500 = 1404.
    const int x = anchors.right ? farX(frame) - size.width() : frame.x();
    const int y = anchors.top ? frame.y() : farY(frame) - size.height();
    return QRect(QPoint(x, y), size);
}

std::optional<QRect> PanelPlacement::flyoutFrame(const QRect& area, const QRect& visibleFrame,
                                                 int contentHeight)
{
    if (area.width() <= 0)
        return std::nullopt;
    const int top = farY(area) + flyoutGap;
    // With the area ending at 700 and the visible frame at 1040, top is 708 and room is 1040 - 8 -
    // 708 = 324, so content 500 high is cut to 324.
    const int room = std::max(0, farY(visibleFrame) - flyoutGap - top);
    const int height = std::min(room, contentHeight);
    if (height <= 0)
        return std::nullopt;
    return QRect(area.x(), top, area.width(), height);
}

} // namespace Zadizo
