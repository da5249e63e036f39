#pragma once

#include "Core/Displays.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace Zadizo {

// What RandR reports of one X screen, as plain values, so that the decisions on it are pure functions.
struct RandrLayout
{
    struct Output
    {
        std::uint32_t id = 0;
        QString name; // the connector: eDP-1, HDMI-A-1, …
        bool connected = false;
        std::uint32_t crtc = 0; // 0 while the output shows nothing
        QByteArray edid;
        QList<std::uint32_t> possibleCrtcs;
        QList<std::uint32_t> modes; // the preferred ones first
        int preferredModes = 0;
    };
    struct Crtc
    {
        std::uint32_t id = 0;
        QRect geometry;
        std::uint32_t mode = 0; // 0 while unused
        std::uint16_t rotation = 1;
        QList<std::uint32_t> outputs;
    };
    struct Mode
    {
        std::uint32_t id = 0;
        QSize size;
    };
    // A monitor as RandR 1.5 lists it: automatic ones for each lit scan-out, or ones a user set; a user's
    // monitor may have no output at all (a part of the desktop declared a monitor).
    struct Monitor
    {
        std::uint32_t nameAtom = 0;
        QString name;
        bool primary = false;
        QRect geometry;
        QList<std::uint32_t> outputs;
    };

    QList<Output> outputs;
    QList<Crtc> crtcs;
    QList<Mode> modes;
    QList<Monitor> monitors;
    QSize screenSize;
    QSize screenSizeMm;
    QSize maxScreenSize;

    const Output* output(std::uint32_t id) const;
    const Crtc* crtc(std::uint32_t id) const;
    const Mode* mode(std::uint32_t id) const;
};

// One request of a mirror end, applied in order: the screen grows first, then each scan-out is set.
struct MirrorEndPlan
{
    struct CrtcChange
    {
        std::uint32_t crtc = 0;
        QPoint position;
        std::uint32_t mode = 0;
        std::uint16_t rotation = 1;
        QList<std::uint32_t> outputs;

        friend bool operator==(const CrtcChange&, const CrtcChange&) = default;
    };

    std::optional<QSize> screenSize;
    std::optional<QSize> screenSizeMm;
    QList<CrtcChange> crtcs;

    friend bool operator==(const MirrorEndPlan&, const MirrorEndPlan&) = default;
};

namespace Randr {

// An output's display id is the output's own; a monitor without outputs gets its name's atom with the top
// bit set. X ids and atoms have 29 bits, so the two never meet, and neither is 0.
DisplayID monitorOnlyID(std::uint32_t nameAtom);

// One display per lit output of each monitor (a monitor without outputs is a display of its own), then
// lit outputs that no monitor lists; outputs sharing a scan-out, and displays at the same place, are
// mirrored.
QList<OnlineDisplay> displays(const RandrLayout& layout);

// The display that carries a monitor of that name (what Qt names its screen after).
std::optional<DisplayID> displayOfMonitor(const RandrLayout& layout, const QString& monitorName);

// What ends a display's mirroring: a scan-out and mode of its own, to the right of everything shown, on a
// screen grown to fit. None when that cannot be done (not mirrored, no output, no free scan-out or mode,
// beyond the largest screen).
std::optional<MirrorEndPlan> planMirrorEnd(const RandrLayout& layout, DisplayID id);

// The product name in an EDID block's monitor-name descriptor; empty when there is none.
QString edidProductName(const QByteArray& edid);

// Connectors of a computer's own panel.
bool isBuiltInConnector(const QString& name);

} // namespace Randr

} // namespace Zadizo
