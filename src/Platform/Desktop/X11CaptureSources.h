#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <memory>

namespace Zadizo {

// One window the host may share.
struct CaptureWindowInfo
{
    quint32 id = 0;
    QString title;
    QSize size; // in X pixels

    bool operator==(const CaptureWindowInfo&) const = default;
};

// What can be shared on the X display, read over a connection of its own (main thread).
class X11CaptureSources
{
public:
    X11CaptureSources();
    ~X11CaptureSources();
    X11CaptureSources(const X11CaptureSources&) = delete;
    X11CaptureSources& operator=(const X11CaptureSources&) = delete;

    bool isOpen() const;

    // The open top-level windows, in the window manager's order (_NET_CLIENT_LIST); without a window manager
    // the mapped windows at the top of the tree. Docks and desktops are left out, and so is every window of
    // the excluded process or among the excluded ids. listRoot stands in for the root (tests).
    QList<CaptureWindowInfo> windows(qint64 excludedProcess, const QSet<quint32>& excludedWindows,
                                     quint32 listRoot = 0) const;

    // A small picture of a window (its own, uncovered) or of an area of the root, within bound; null when
    // there is none to take.
    QImage windowThumbnail(quint32 window, QSize bound);
    QImage areaThumbnail(const QRect& area, QSize bound);

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

// The session is a Wayland one and this process reaches X only through XWayland: X sees only the windows
// of X11 applications.
bool isWaylandSession();

} // namespace Zadizo
