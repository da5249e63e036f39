#pragma once

#include <QRectF>
#include <QSize>

class QPainter;
class QWidget;

namespace Zadizo {

// The rings a live avatar wears: a band in the group card's colour right outside the disc, then a
// green ring. They take no layout space; widgets that wear them reserve drawing room for them.
class AvatarRing
{
public:
    static constexpr double outset = 3.5;

    static void paint(QPainter& painter, const QRectF& avatar, bool live);
    // Lets the widget draw the rings beyond the avatar's frame without taking layout space; the widget
    // keeps a fixed size.
    static void reserveRoom(QWidget* widget);
    // Whole pixels reserved on each side.
    static int room();
    // The widget's size for an avatar of the given diameter, room included.
    static QSize widgetSize(double diameter);
    // Where the avatar lies in such a widget.
    static QRectF avatarRect(double diameter);
};

} // namespace Zadizo
