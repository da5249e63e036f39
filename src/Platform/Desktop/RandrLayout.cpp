/*
 * Decides what an X screen's outputs, scan-outs and monitors mean as displays, working on a
 * RandrLayout snapshot without calling X. displays() builds the list and marks mirroring;
 * planMirrorEnd() starts from that list and computes the changes that give one display a place of
 * its own. displayOfMonitor() uses the same ids, so its result can be looked up in the list. The
 * shared test throughout is litOutput(), which also guarantees that the output's scan-out can be
 * found.
 */
#include "Platform/Desktop/RandrLayout.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace Zadizo {

namespace {

// A linear search that returns null when no id matches. The pointer leads into the list itself, so
// it is valid only while that list is unchanged.
template<class T> const T* findById(const QList<T>& items, std::uint32_t id)
{
    const auto it = std::find_if(items.begin(), items.end(), [id](const T& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

// An output that shows something: it has a scan-out, and that scan-out has a mode.
const RandrLayout::Output* litOutput(const RandrLayout& layout, std::uint32_t id)
{
    const RandrLayout::Output* output = layout.output(id);
    if (!output || output->crtc == 0)
        return nullptr;
    const RandrLayout::Crtc* crtc = layout.crtc(output->crtc);
    return crtc && crtc->mode != 0 ? output : nullptr;
}

OnlineDisplay outputDisplay(const RandrLayout::Output& output, const QRect& bounds)
{
    // The connector's name stands in when the EDID has no product name. Mirroring is settled
    // later, in displays().
    const QString product = Randr::edidProductName(output.edid);
    return {output.id, product.isEmpty() ? output.name : product, bounds,
            Randr::isBuiltInConnector(output.name), false};
}

// Where the desktop's lit scan-outs end on the right, one of them left out.
int rightEdge(const RandrLayout& layout, std::uint32_t except)
{
    int edge = 0;
    for (const RandrLayout::Crtc& crtc : layout.crtcs)
        if (crtc.mode != 0 && crtc.id != except)
            edge = std::max(edge, crtc.geometry.x() + crtc.geometry.width());
    return edge;
}

} // namespace

const RandrLayout::Output* RandrLayout::output(std::uint32_t id) const
{
    return findById(outputs, id);
}

const RandrLayout::Crtc* RandrLayout::crtc(std::uint32_t id) const
{
    return findById(crtcs, id);
}

const RandrLayout::Mode* RandrLayout::mode(std::uint32_t id) const
{
    return findById(modes, id);
}

namespace Randr {

DisplayID monitorOnlyID(std::uint32_t nameAtom)
{
    // Atom 5 becomes 0x80000005.
    return 0x80000000u | nameAtom;
}

QList<OnlineDisplay> displays(const RandrLayout& layout)
{
    QList<OnlineDisplay> result;
    QSet<std::uint32_t> listed;
    for (const RandrLayout::Monitor& monitor : layout.monitors) {
        bool any = false;
        for (std::uint32_t id : monitor.outputs) {
            const RandrLayout::Output* output = litOutput(layout, id);
            // An output listed by two monitors is shown once, with the bounds of the first.
            if (!output || listed.contains(id))
                continue;
            any = true;
            listed.insert(id);
            result.append(outputDisplay(*output, monitor.geometry));
        }
        // Reached when the monitor has no lit output, and also when its lit outputs were all
        // listed under earlier monitors.
        if (!any)
            result.append({monitorOnlyID(monitor.nameAtom), monitor.name, monitor.geometry, false, false});
    }
    for (const RandrLayout::Output& output : layout.outputs)
        if (!listed.contains(output.id) && litOutput(layout, output.id))
            result.append(outputDisplay(output, layout.crtc(output.crtc)->geometry));

    // A second pass, because the comparison of places needs the complete list. Monitor-only ids
    // match no output, so these displays can be mirrored by place alone.
    for (OnlineDisplay& display : result) {
        const RandrLayout::Output* output = layout.output(display.id);
        const RandrLayout::Crtc* crtc = output ? layout.crtc(output->crtc) : nullptr;
        const bool sharesScanOut =
            crtc && std::any_of(crtc->outputs.begin(), crtc->outputs.end(),
                                [&](auto other) { return other != display.id && litOutput(layout, other); });
        // The count includes the display itself, hence more than one. The whole rectangle has to
        // match, not just the corner.
        const bool samePlace = std::count_if(result.begin(), result.end(), [&](const OnlineDisplay& other) {
                                   return other.bounds == display.bounds;
                               }) > 1;
        display.mirrored = sharesScanOut || samePlace;
    }
    return result;
}

std::optional<DisplayID> displayOfMonitor(const RandrLayout& layout, const QString& monitorName)
{
    for (const RandrLayout::Monitor& monitor : layout.monitors) {
        if (monitor.name != monitorName)
            continue;
        // The first lit output stands for the monitor. Without one the monitor's own id is
        // returned, and the outputs' names are not tried.
        for (std::uint32_t id : monitor.outputs)
            if (litOutput(layout, id))
                return id;
        return monitorOnlyID(monitor.nameAtom);
    }
    for (const RandrLayout::Output& output : layout.outputs)
        if (output.name == monitorName && litOutput(layout, output.id))
            return output.id;
    return std::nullopt;
}

std::optional<MirrorEndPlan> planMirrorEnd(const RandrLayout& layout, DisplayID id)
{
    const QList<OnlineDisplay> all = displays(layout);
    const auto display =
        std::find_if(all.begin(), all.end(), [id](const OnlineDisplay& d) { return d.id == id; });
    const RandrLayout::Output* output = litOutput(layout, id);
    if (display == all.end() || !display->mirrored || !output)
        return std::nullopt;
    // Safe to dereference, since litOutput() has already found this scan-out.
    const RandrLayout::Crtc& shared = *layout.crtc(output->crtc);

    MirrorEndPlan plan;
    int x = 0;
    QSize size;
    if (shared.outputs.size() > 1) {
        // Leave the shared scan-out to the others and light a free one with the output's preferred mode.
        const auto free =
            std::find_if(output->possibleCrtcs.begin(), output->possibleCrtcs.end(), [&](auto crtc) {
                // Being without a mode is not enough: a scan-out that still has outputs assigned
                // is not free.
                const RandrLayout::Crtc* candidate = layout.crtc(crtc);
                return candidate && candidate->mode == 0 && candidate->outputs.isEmpty();
            });
        const RandrLayout::Mode* mode =
            output->modes.isEmpty() ? nullptr : layout.mode(output->modes.first());
        if (free == output->possibleCrtcs.end() || !mode)
            return std::nullopt;
        QList<std::uint32_t> others = shared.outputs;
        others.removeAll(id);
        // The shared scan-out stays lit for the others, so it counts towards the edge. If it is
        // 1920x1080 at the origin and the output prefers 2560x1440, x is 1920 and the screen needs
        // 4480x1440.
        x = rightEdge(layout, 0);
        size = mode->size;
        // The order matters: the output leaves the shared scan-out before the free one takes it.
        // Rotation 1 is RandR's value for unrotated.
        plan.crtcs = {{shared.id, shared.geometry.topLeft(), shared.mode, shared.rotation, others},
                      {*free, QPoint(x, 0), mode->id, 1, {id}}};
    } else {
        // A scan-out of its own at another's place: move it beside the rest.
        x = rightEdge(layout, shared.id);
        size = shared.geometry.size();
        plan.crtcs = {{shared.id, QPoint(x, 0), shared.mode, shared.rotation, shared.outputs}};
    }

    // The moved display sits at y 0, so its height alone counts. The screen never shrinks here.
    const QSize needed(std::max(layout.screenSize.width(), x + size.width()),
                       std::max(layout.screenSize.height(), size.height()));
    if (layout.maxScreenSize.isValid() &&
        (needed.width() > layout.maxScreenSize.width() || needed.height() > layout.maxScreenSize.height()))
        return std::nullopt;
    // When everything already fits, both sizes stay unset in the plan.
    if (needed != layout.screenSize) {
        plan.screenSize = needed;
        // Keep the screen's pixel density as the desktop reported it.
        const auto scale = [](int mm, int pixels, int newPixels) {
            // 508 mm across 1920 pixels become 1016 mm for 3840. A screen size of zero would
            // divide by zero, so the millimetres are kept as they are.
            return pixels > 0 ? int(std::lround(double(mm) * newPixels / pixels)) : mm;
        };
        plan.screenSizeMm =
            QSize(scale(layout.screenSizeMm.width(), layout.screenSize.width(), needed.width()),
                  scale(layout.screenSizeMm.height(), layout.screenSize.height(), needed.height()));
    }
    return plan;
}

QString edidProductName(const QByteArray& edid)
{
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    static const QByteArray header("\x00\xff\xff\xff\xff\xff\xff\x00", 8);
    // 128 bytes are the EDID base block; the last descriptor read below ends at byte 126.
    if (edid.size() < 128 || !edid.startsWith(header))
        return {};
    // Four 18-byte descriptors; a display descriptor starts with three zero bytes, then its tag.
    for (int offset : {54, 72, 90, 108}) {
        const QByteArray descriptor = edid.mid(offset, 18);
        // The tag 0xFC marks a display name. The cast is needed because a signed char would hold
        // it as a negative number and never match.
        if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[2] != 0 || uchar(descriptor[3]) != 0xFC)
            continue;
        QByteArray text = descriptor.mid(5, 13);
        // A name shorter than 13 bytes ends with a newline and is padded; one that fills all 13
        // has none and is taken whole. A blank name moves on to the next descriptor.
        const int end = text.indexOf('\n');
        if (end >= 0)
            text.truncate(end);
        const QString name = QString::fromLatin1(text).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return {};
}

bool isBuiltInConnector(const QString& name)
{
    for (const char* prefix : {"eDP", "LVDS", "DSI"})
        if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace Randr

} // namespace Zadizo
