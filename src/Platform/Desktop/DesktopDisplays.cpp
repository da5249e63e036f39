/*
 * Answers questions about the attached displays from a cached RandR layout, or from Qt's screens
 * when RandR can't be used. RandrReader does the X traffic: it fetches the raw layout, carries out
 * a mirror-end plan and moves the pointer, while the Randr functions interpret what was read. X
 * events and Qt's screen signals meet in noteChange, which drops the cache at once and emits
 * changed one event-loop turn later. The next query after that reads the layout again.
 */
#include "Platform/Desktop/DesktopDisplays.h"

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zadizo {

namespace {

// xcb hands out replies allocated with malloc, and the caller must release them with free, not
// delete.
struct FreeReply
{
    void operator()(void* reply) const { std::free(reply); }
};
template<class T> using Reply = std::unique_ptr<T, FreeReply>;

template<class T> Reply<T> take(T* reply)
{
    return Reply<T>(reply);
}

// Waits for the server's answer, so each call costs a round trip. The name in the reply has no
// terminating zero, hence the explicit length. A failed request gives an empty string.
QString atomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    auto reply = take(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// Qt's placeholder while no display is attached is no place for a window.
bool isPlaceholder(const QScreen& screen)
{
    // Both must hold: a screen that has a name counts as real even while its geometry is empty.
    return screen.name().isEmpty() && screen.geometry().isEmpty();
}

} // namespace

// RandR on Qt's X connection: reads the layout, applies mirror ends, and hears RandR's change events before
// Qt handles them.
class DesktopDisplays::RandrReader final : public QAbstractNativeEventFilter
{
public:
    // Gives null when Qt isn't running on xcb, or when the server lacks RandR 1.5; the owner then
    // works from Qt's screens. On success the reader is already installed as an event filter, and
    // onEvent may be called from then on.
    static std::unique_ptr<RandrReader> open(std::function<void()> onEvent)
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb") || !x11->connection())
            return nullptr;
        xcb_connection_t* connection = x11->connection();
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
        if (!extension || !extension->present)
            return nullptr;
        // The monitor requests used in read came with 1.5. An answer of 1.4 is turned down; 1.5
        // and 2.0 pass.
        auto version = take(
            xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
        if (!version || version->major_version < 1 ||
            (version->major_version == 1 && version->minor_version < 5))
            return nullptr;
        // The constructor is private, so make_unique can't reach it.
        auto reader = std::unique_ptr<RandrReader>(new RandrReader);
        reader->m_connection = connection;
        reader->m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The server assigns an extension's event numbers at run time; RandR's events are
        // recognised as offsets from this base.
        reader->m_firstEvent = extension->first_event;
        reader->m_onEvent = std::move(onEvent);
        const char edid[] = "EDID";
        // The length is 4, leaving out the array's terminating zero. The 0 before it asks the
        // server to create the atom if it doesn't exist yet.
        auto atom = take(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof edid - 1, edid), nullptr));
        reader->m_edidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        // Qt asks for the same events on the root window; asking again makes sure they come to this
        // connection whatever Qt chose.
        xcb_randr_select_input(connection, reader->m_root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY);
        // No answer is awaited after the selection, so it has to be pushed out of xcb's buffer
        // here.
        xcb_flush(connection);
        qGuiApp->installNativeEventFilter(reader.get());
        return reader;
    }

    ~RandrReader() override
    {
        // The application object may already be gone when the reader is destroyed.
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client through SendEvent. Masking it off lets
        // those match too: 150 becomes 22, ConfigureNotify.
        const auto kind = event->response_type & ~0x80;
        // A monitor set or removed by a client moves no output: X tells of it only by reconfiguring the root.
        const bool rootChanged =
            kind == XCB_CONFIGURE_NOTIFY &&
            reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == m_root;
        // The two kinds are offsets 0 and 1 from the base: with a first event of 89, kinds 89 and
        // 90 match.
        if (rootChanged || kind == m_firstEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
            kind == m_firstEvent + XCB_RANDR_NOTIFY)
            m_onEvent();
        // The event is passed on, since Qt needs it to update its own screens. They may still be
        // out of date at this point, which is one reason noteChange defers its signal.
        return false;
    }

    // Every request goes out before the first answer is read, so a read costs a few round trips.
    RandrLayout read()
    {
        RandrLayout layout;
        xcb_connection_t* c = m_connection;
        auto resources = take(xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, m_root), nullptr));
        // Without the resources there are no ids to ask about, so the caller gets an empty layout.
        // Later failures leave out just the part concerned.
        if (!resources)
            return layout;
        // Kept for apply, which has to tell the server which configuration its changes are based
        // on.
        m_configTimestamp = resources->config_timestamp;
        const xcb_timestamp_t stamp = resources->config_timestamp;

        const xcb_randr_output_t* outputIds = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int outputCount = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        const xcb_randr_crtc_t* crtcIds = xcb_randr_get_screen_resources_current_crtcs(resources.get());
        const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
        for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(resources.get()); ++i)
            layout.modes.append({modes[i].id, QSize(modes[i].width, modes[i].height)});

        std::vector<xcb_randr_get_output_info_cookie_t> outputCookies;
        std::vector<xcb_randr_get_output_property_cookie_t> edidCookies;
        for (int i = 0; i < outputCount; ++i) {
            outputCookies.push_back(xcb_randr_get_output_info(c, outputIds[i], stamp));
            // 128 longs: the base block and one extension are more than the name needs.
            edidCookies.push_back(
                xcb_randr_get_output_property(c, outputIds[i], m_edidAtom, XCB_ATOM_ANY, 0, 128, 0, 0));
        }
        std::vector<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
        for (int i = 0; i < crtcCount; ++i)
            crtcCookies.push_back(xcb_randr_get_crtc_info(c, crtcIds[i], stamp));
        // The 1 limits the answer to active monitors.
        const auto monitorsCookie = xcb_randr_get_monitors(c, m_root, 1);
        const auto rangeCookie = xcb_randr_get_screen_size_range(c, m_root);
        const auto infoCookie = xcb_randr_get_screen_info(c, m_root);
        const auto geometryCookie = xcb_get_geometry(c, m_root);

        // Answers are matched to outputs by index, so the cookies must be collected in the order
        // in which they were requested.
        for (int i = 0; i < outputCount; ++i) {
            auto info = take(xcb_randr_get_output_info_reply(c, outputCookies[i], nullptr));
            // Fetched before the check on info: an answer that is skipped and never collected
            // would stay queued in the connection.
            auto edid = take(xcb_randr_get_output_property_reply(c, edidCookies[i], nullptr));
            if (!info)
                continue;
            RandrLayout::Output output;
            output.id = outputIds[i];
            output.name =
                QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                                  xcb_randr_get_output_info_name_length(info.get()));
            output.connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED;
            output.crtc = info->crtc;
            const xcb_randr_crtc_t* possible = xcb_randr_get_output_info_crtcs(info.get());
            // These pointers lead into the reply, which is freed at the end of this turn of the
            // loop, so the ids are copied out.
            output.possibleCrtcs =
                QList<std::uint32_t>(possible, possible + xcb_randr_get_output_info_crtcs_length(info.get()));
            const xcb_randr_mode_t* outputModes = xcb_randr_get_output_info_modes(info.get());
            output.modes = QList<std::uint32_t>(
                outputModes, outputModes + xcb_randr_get_output_info_modes_length(info.get()));
            // RandR lists preferred modes first, so this count marks how many entries at the front
            // of modes are preferred.
            output.preferredModes = info->num_preferred;
            // EDID is a string of bytes, format 8. An output without the property answers with
            // format 0 and keeps an empty edid.
            if (edid && edid->format == 8)
                output.edid =
                    QByteArray(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(edid.get())),
                               xcb_randr_get_output_property_data_length(edid.get()));
            layout.outputs.append(output);
        }
        for (int i = 0; i < crtcCount; ++i) {
            auto info = take(xcb_randr_get_crtc_info_reply(c, crtcCookies[i], nullptr));
            if (!info)
                continue;
            const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.get());
            layout.crtcs.append(
                {crtcIds[i], QRect(info->x, info->y, info->width, info->height), info->mode, info->rotation,
                 QList<std::uint32_t>(outputs,
                                      outputs + xcb_randr_get_crtc_info_outputs_length(info.get()))});
        }
        if (auto monitors = take(xcb_randr_get_monitors_reply(c, monitorsCookie, nullptr))) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* info = it.data;
                const xcb_randr_output_t* outputs = xcb_randr_monitor_info_outputs(info);
                // The name arrives as an atom, and looking it up adds one round trip for each
                // monitor.
                layout.monitors.append(
                    {info->name, atomName(c, info->name), bool(info->primary),
                     QRect(info->x, info->y, info->width, info->height),
                     QList<std::uint32_t>(outputs, outputs + xcb_randr_monitor_info_outputs_length(info))});
            }
        }
        if (auto range = take(xcb_randr_get_screen_size_range_reply(c, rangeCookie, nullptr)))
            layout.maxScreenSize = QSize(range->max_width, range->max_height);
        if (auto geometry = take(xcb_get_geometry_reply(c, geometryCookie, nullptr)))
            layout.screenSize = QSize(geometry->width, geometry->height);
        if (auto info = take(xcb_randr_get_screen_info_reply(c, infoCookie, nullptr))) {
            const xcb_randr_screen_size_t* sizes = xcb_randr_get_screen_info_sizes(info.get());
            // sizeID is an index into the list of sizes. If it lies outside the list, the physical
            // size is left unset.
            if (info->sizeID < xcb_randr_get_screen_info_sizes_length(info.get()))
                layout.screenSizeMm = QSize(sizes[info->sizeID].mwidth, sizes[info->sizeID].mheight);
        }
        return layout;
    }

    // Carries out the plan in order, the screen size first and then the CRTCs, and stops at the
    // first failure. Nothing is rolled back, so false can mean that part of the plan is in force.
    // read must have run before, since it supplies the configuration timestamp.
    bool apply(const MirrorEndPlan& plan)
    {
        xcb_connection_t* c = m_connection;
        if (plan.screenSize) {
            // Without a physical size the QSize is -1 by -1, and the lower bound turns that into 1
            // by 1, because RandR refuses zero millimetres.
            const QSize mm = plan.screenSizeMm.value_or(QSize());
            // This request has no reply of its own; the checked form makes the server's error, if
            // there is one, available here.
            auto error =
                take(xcb_request_check(c, xcb_randr_set_screen_size_checked(
                                              c, m_root, plan.screenSize->width(), plan.screenSize->height(),
                                              std::max(mm.width(), 1), std::max(mm.height(), 1))));
            if (error)
                return false;
        }
        for (const MirrorEndPlan::CrtcChange& change : plan.crtcs) {
            const std::vector<xcb_randr_output_t> outputs(change.outputs.begin(), change.outputs.end());
            auto reply = take(xcb_randr_set_crtc_config_reply(
                c,
                xcb_randr_set_crtc_config(c, change.crtc, XCB_CURRENT_TIME, m_configTimestamp,
                                          std::int16_t(change.position.x()),
                                          std::int16_t(change.position.y()), change.mode, change.rotation,
                                          std::uint32_t(outputs.size()), outputs.data()),
                nullptr));
            if (!reply || reply->status != XCB_RANDR_SET_CONFIG_SUCCESS)
                return false;
            m_configTimestamp = reply->timestamp;
        }
        return true;
    }

    void warp(QPoint desktopPoint)
    {
        // With no source window the move is unconditional, and the point is taken relative to the
        // root window. The flush sends it now, as no answer is awaited.
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, std::int16_t(desktopPoint.x()),
                         std::int16_t(desktopPoint.y()));
        xcb_flush(m_connection);
    }

private:
    RandrReader() = default;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    std::uint8_t m_firstEvent = 0;
    xcb_atom_t m_edidAtom = XCB_ATOM_NONE;
    xcb_timestamp_t m_configTimestamp = XCB_CURRENT_TIME;
    std::function<void()> m_onEvent;
};

// A null reader selects the Qt fallback throughout. Qt's signals are connected in both cases,
// because Qt's screens can change after the X events have been handled. Screens present now are
// watched here, later ones as they are added.
DesktopDisplays::DesktopDisplays(QObject* parent) : Displays(parent)
{
    m_randr = RandrReader::open([this] { noteChange(); });
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        noteChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &DesktopDisplays::noteChange);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &DesktopDisplays::noteChange);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

// Defined here because deleting the reader needs its complete type, which the header doesn't have.
DesktopDisplays::~DesktopDisplays() = default;

void DesktopDisplays::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DesktopDisplays::noteChange);
}

// X reports one change of the displays as several events, and Qt as several screen signals: all that
// arrives before the next turn is one change.
void DesktopDisplays::noteChange()
{
    // Dropped at once, not with the signal, so a query made between the event and the signal
    // already reads the new layout.
    m_layout.reset();
    // exchange returns the former value: the first of three events sees false and starts the
    // timer, the other two see true and return, and changed is emitted once.
    if (std::exchange(m_notePending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so a change noted by a slot gets a signal of its own.
        m_notePending = false;
        Q_EMIT changed();
    });
}

bool DesktopDisplays::usesRandr() const
{
    return m_randr != nullptr;
}

// Reads on first use and keeps the result until noteChange or endMirroring drops it; a returned
// reference must not be held beyond that. Needs a reader, so callers test m_randr first.
const RandrLayout& DesktopDisplays::layout() const
{
    if (!m_layout)
        m_layout = m_randr->read();
    return *m_layout;
}

DisplayID DesktopDisplays::fallbackID(const QString& screenName)
{
    // FNV-1a over the name's UTF-8.
    std::uint32_t hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    // Multiplication wraps at 32 bits, so a name could in principle hash to 0, which is replaced
    // by 1. The result depends on the name alone, so a screen keeps its id between runs as long as
    // its name stays the same.
    return hash == 0 ? 1 : hash;
}

QList<OnlineDisplay> DesktopDisplays::online() const
{
    if (m_randr)
        return Randr::displays(layout());
    QList<OnlineDisplay> result;
    for (const QScreen* screen : QGuiApplication::screens())
        if (!isPlaceholder(*screen))
            result.append({fallbackID(screen->name()), screen->name(), screen->geometry(),
                           Randr::isBuiltInConnector(screen->name()), false});
    return result;
}

std::optional<DisplayID> DesktopDisplays::idOf(const QScreen& screen) const
{
    if (isPlaceholder(screen))
        return std::nullopt;
    // With RandR the screen is found by name among the monitors of the layout, so there may be no
    // match and no id.
    if (m_randr)
        return Randr::displayOfMonitor(layout(), screen.name());
    return fallbackID(screen.name());
}

DisplayScreen DesktopDisplays::describe(const QScreen& screen, const QList<OnlineDisplay>& online) const
{
    const std::optional<DisplayID> id = idOf(screen);
    // A screen without an id matches nothing; testing id first also keeps the empty optional from
    // being dereferenced. The display's name is preferred, and Qt's screen name stands in when
    // there is no match.
    const auto display =
        std::find_if(online.begin(), online.end(), [&](const OnlineDisplay& d) { return id && d.id == *id; });
    return {id, display != online.end() ? display->name : screen.name(), screen.geometry()};
}

QList<DisplayScreen> DesktopDisplays::screens() const
{
    // Fetched once and shared by the screens described below.
    const QList<OnlineDisplay> displays = online();
    QList<DisplayScreen> result;
    for (const QScreen* screen : QGuiApplication::screens())
        if (!isPlaceholder(*screen))
            result.append(describe(*screen, displays));
    return result;
}

std::optional<DisplayScreen> DesktopDisplays::mainScreen() const
{
    const QWindow* focus = QGuiApplication::focusWindow();
    // The screen of the focused window wins over the primary one: with focus on a second monitor,
    // that monitor is returned.
    const QScreen* screen = focus && focus->screen() ? focus->screen() : QGuiApplication::primaryScreen();
    if (!screen || isPlaceholder(*screen))
        return std::nullopt;
    return describe(*screen, online());
}

bool DesktopDisplays::endMirroring(DisplayID id)
{
    if (!m_randr)
        return false;
    const std::optional<MirrorEndPlan> plan = Randr::planMirrorEnd(layout(), id);
    if (!plan)
        return false;
    const bool applied = m_randr->apply(*plan);
    // Dropped even after a failure, because some of the plan may have been applied. changed isn't
    // emitted from here; it follows from the events the X server sends.
    m_layout.reset();
    return applied;
}

// The point is relative to the display's top left corner: (100, 50) on a display at (1920, 0) goes
// to (2020, 50). An unknown id moves nothing.
void DesktopDisplays::moveCursor(DisplayID id, QPoint point)
{
    const QList<OnlineDisplay> displays = online();
    const auto display =
        std::find_if(displays.begin(), displays.end(), [id](const OnlineDisplay& d) { return d.id == id; });
    if (display == displays.end())
        return;
    const QPoint target = display->bounds.topLeft() + point;
    // Bounds read through RandR are X's own root coordinates, so X moves the pointer; the
    // fallback's bounds are Qt geometry, which QCursor expects.
    if (m_randr)
        m_randr->warp(target);
    else
        QCursor::setPos(target);
}

} // namespace Zadizo
