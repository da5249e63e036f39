#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace Zadizo {

// A display's id: the same for the same display while the window system runs; 0 names no display.
using DisplayID = quint32;

// One display the window system drives, in desktop coordinates (top-left origin, y downwards).
struct OnlineDisplay
{
    DisplayID id = 0;
    // What a host recognises: the monitor's product name, else the connector's or the monitor's name.
    QString name;
    QRect bounds;
    // The computer's own panel.
    bool builtIn = false;
    // Shows the same picture as another display (one scan-out for both, or the same place on the desktop).
    bool mirrored = false;

    friend bool operator==(const OnlineDisplay&, const OnlineDisplay&) = default;
};

// A screen that windows can stand on, with the display behind it where one is known.
struct DisplayScreen
{
    std::optional<DisplayID> id;
    QString name;
    QRect frame;

    friend bool operator==(const DisplayScreen&, const DisplayScreen&) = default;
};

// The attached displays and the few changes the venue makes to them. Main thread only. The venue model,
// the venue window and own-screen capture read displays through this; the desktop implements it.
class Displays : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // In the window system's order; empty when the displays cannot be read.
    virtual QList<OnlineDisplay> online() const = 0;
    // The screens in the window system's order.
    virtual QList<DisplayScreen> screens() const = 0;
    // The screen of the window that has the keyboard, else the primary screen; none without screens.
    virtual std::optional<DisplayScreen> mainScreen() const = 0;
    // Gives the display a picture of its own, to the right of the others, for this login session only
    // (nothing is written to the desktop's stored display settings). True when the window system took the
    // change; it shows in online() only after a later changed().
    virtual bool endMirroring(DisplayID id) = 0;
    // Puts the pointer on the display at a point in the display's own coordinates.
    virtual void moveCursor(DisplayID id, QPoint point) = 0;

Q_SIGNALS:
    // Once per change of the attached displays, on a later turn than the change itself: screens added,
    // removed and moved by one change make one notice.
    void changed();
};

} // namespace Zadizo
