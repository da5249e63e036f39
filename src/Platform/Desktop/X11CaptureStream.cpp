/*
 * Captures a display or a single window from X on a thread of its own and offers each finished
 * picture to a frame handoff. The main thread starts and stops the stream and posts settings
 * through an atomic slot and an eventfd, while the capture thread owns its X connection. Damage,
 * window and pointer changes only mark the picture dirty; the loop then grabs it at the next slot
 * the frame rate allows. The start result and an unexpected end travel back as queued calls to the
 * main thread. A stream runs once: after stop it cannot be started again.
 */
#include "Platform/Desktop/X11CaptureStream.h"

#include "Core/LatestHandoff.h"
#include "X11Grab.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace Zadizo {

using X11::Reply;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The steady clock never jumps with the time of day, so differences between these values hold, but
// they are not calendar times.
qint64 nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

struct Frame
{
    QImage image;
    // When the first change shown in this picture was noticed, not when the picture was read.
    qint64 changedAt = 0;
};

// Posted as a complete set, so a newer one can replace an older one the thread has not read yet
// without losing a change to the other field.
struct Settings
{
    QRect displayFrame;
    QList<QRect> masks;
};

// The pointer's picture, premultiplied ARGB as XFixes gives it.
struct Cursor
{
    QImage image;
    QPoint hotspot;
};

// The hotspot is the pixel that points: at position 100,50 with hotspot 4,4 the picture is drawn
// at 96,46.
void drawCursor(QImage& frame, const Cursor& cursor, QPoint position)
{
    if (cursor.image.isNull())
        return;
    QPainter painter(&frame);
    painter.drawImage(position - cursor.hotspot, cursor.image);
}

} // namespace

// What the stream and its thread have in common. Both hold it through a shared pointer, while
// queued notices hold only a weak one and so do not prolong its life.
struct X11CaptureStream::Shared
{
    std::shared_ptr<LatestHandoff<Frame>> frames = LatestHandoff<Frame>::make();
    // Non-blocking, so neither side can get stuck on it; the thread polls it next to the X
    // connection.
    int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::atomic<bool> stopping{false};
    // A slot for one set. Each side exchanges the pointer and then owns what it got back: the main
    // thread deletes an unread older set, the thread takes the newest and leaves null.
    std::atomic<Settings*> pendingSettings{nullptr};

    // Main thread only.
    Settings settings;
    std::function<void(QString)> started;
    std::function<void()> ended;

    ~Shared()
    {
        // Frees a set that was posted but never taken.
        delete pendingSettings.exchange(nullptr);
        if (wake >= 0)
            close(wake);
    }

    // Ends the thread's wait. Callers store the flag or the settings first, so the thread finds
    // them when it wakes. Several calls before it reads add up in the counter and cause one
    // wake-up.
    void wakeThread() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wake, &one, sizeof one);
    }

    // From the thread: runs on the main thread on a later turn, unless the stream was stopped by then.
    static void notify(const std::weak_ptr<Shared>& weak, std::function<void(Shared&)> work)
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, work = std::move(work)] {
                // The check is made when the work runs, so a notice queued before stop is dropped
                // if its turn comes after it.
                if (auto shared = weak.lock(); shared && !shared->stopping.load())
                    work(*shared);
            },
            Qt::QueuedConnection);
    }
};

namespace {

// Everything the capture thread owns: its connection and what it set up on the server.
class CaptureThread
{
public:
    CaptureThread(X11CaptureStream::Target target, X11CaptureStream::Options options,
                  std::shared_ptr<X11CaptureStream::Shared> shared)
        : m_target(std::move(target)), m_options(options), m_shared(std::move(shared))
    {
    }

    // Also cleans up after a setUp that failed part of the way. The grabber and the pixmap need
    // the connection, so they go first; disconnecting ends the damage object and the redirection
    // on the server.
    ~CaptureThread()
    {
        if (!m_connection)
            return;
        m_grabber.reset();
        if (m_pixmap)
            xcb_free_pixmap(m_connection, m_pixmap);
        xcb_disconnect(m_connection);
    }

    // Reports the outcome of setUp, with an empty text for success, and then loops until the
    // stream is stopped or its source ends.
    void run()
    {
        pthread_setname_np(pthread_self(), "zadizo-capture");
        const QString failure = setUp();
        std::weak_ptr<X11CaptureStream::Shared> weak = m_shared;
        X11CaptureStream::Shared::notify(weak, [failure](X11CaptureStream::Shared& shared) {
            // The handler is taken out before it is called, so it runs once and what it holds is
            // released afterwards.
            if (shared.started)
                std::exchange(shared.started, {})(failure);
        });
        if (!failure.isEmpty())
            return;
        loop();
        // Set only when the window closed or the connection broke; a loop left because of stop
        // sends no notice.
        if (m_ended)
            X11CaptureStream::Shared::notify(weak, [](X11CaptureStream::Shared& shared) {
                if (shared.ended)
                    shared.ended();
            });
    }

private:
    bool isWindow() const { return std::holds_alternative<X11CaptureStream::Window>(m_target); }

    // Returns an empty text on success, otherwise the reason. It can return at any point, since
    // the destructor releases what was made by then.
    QString setUp()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return QStringLiteral("cannot reach the X display");
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;

        const auto* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        const auto* fixes = xcb_get_extension_data(m_connection, &xcb_xfixes_id);
        if (!damage || !damage->present || !fixes || !fixes->present)
            return QStringLiteral("the X server lacks the DAMAGE or XFIXES extension");
        // Both extensions refuse requests until their version was asked.
        std::free(xcb_xfixes_query_version_reply(m_connection, xcb_xfixes_query_version(m_connection, 5, 0),
                                                 nullptr));
        std::free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1),
                                                 nullptr));
        // The server assigns each extension its event numbers at run time, so the codes are a base
        // plus the event's offset.
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        m_cursorEvent = fixes->first_event + XCB_XFIXES_CURSOR_NOTIFY;
        m_grabber = std::make_unique<X11::ImageGrabber>(m_connection);

        xcb_drawable_t watched = m_root;
        if (isWindow()) {
            m_window = std::get<X11CaptureStream::Window>(m_target).id;
            const QString failure = setUpWindow();
            if (!failure.isEmpty())
                return failure;
            watched = m_window;
        } else {
            m_area = std::get<X11CaptureStream::Display>(m_target).frame;
        }
        m_damage = xcb_generate_id(m_connection);
        // At this level the server reports when the damaged region goes from empty to non-empty,
        // then stays quiet until capture() empties it again. A busy window thus sends no flood of
        // events, but the region has to be subtracted for later reports to come.
        xcb_damage_create(m_connection, m_damage, watched, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        if (m_options.showsCursor)
            xcb_xfixes_select_cursor_input(m_connection, m_root,
                                           XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
        // These requests have no reply to wait for, so they could otherwise stay in the local
        // buffer.
        xcb_flush(m_connection);
        return {};
    }

    QString setUpWindow()
    {
        const auto* composite = xcb_get_extension_data(m_connection, &xcb_composite_id);
        if (!composite || !composite->present)
            return QStringLiteral("the X server lacks the Composite extension");
        Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
            m_connection, xcb_composite_query_version(m_connection, 0, 4), nullptr));
        if (!version || (version->major_version == 0 && version->minor_version < 2))
            return QStringLiteral("the X server's Composite extension is too old");

        m_wmState = X11::atom(m_connection, "WM_STATE");
        // Structure events tell of resizing, mapping, unmapping and destruction; property changes
        // tell of WM_STATE.
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        // The events are selected before the state is read, so a change after the reading still
        // arrives as an event. A refusal here means the window no longer takes requests.
        Reply<xcb_generic_error_t> refused(xcb_request_check(
            m_connection,
            xcb_change_window_attributes_checked(m_connection, m_window, XCB_CW_EVENT_MASK, &events)));
        if (refused)
            return QStringLiteral("the window is gone");
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr));
        if (!attributes)
            return QStringLiteral("the window is gone");
        m_mapped = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // A window a window manager looks after closes when it leaves its care; any other when it unmaps.
        m_managed = hasWmState();
        // Automatic redirection keeps the window's picture off screen, so covering it hides nothing; it
        // ends with this connection.
        xcb_composite_redirect_window(m_connection, m_window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        readWindowSize();
        namePixmap();
        return {};
    }

    bool hasWmState()
    {
        // WM_STATE holds the state and an icon window; only the first value is used. A missing or
        // short property counts as not managed.
        Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_window, m_wmState, m_wmState, 0, 2), nullptr));
        if (!state || state->type == XCB_ATOM_NONE || xcb_get_property_value_length(state.get()) < 4)
            return false;
        // Withdrawn is 0; Normal and Iconic (minimised) keep the window.
        return *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) != 0;
    }

    // The border belongs to the picture: 640x480 with a border of 1 gives 642x482. When the window
    // does not answer, the last size stays.
    void readWindowSize()
    {
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_window), nullptr));
        if (geometry)
            m_area = QRect(0, 0, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width);
    }

    // The window's off-screen picture exists only while it is mapped and is replaced when it is resized.
    void namePixmap()
    {
        // A name stays with the old storage after a resize, so it is given up before a new one is
        // made.
        if (m_pixmap) {
            xcb_free_pixmap(m_connection, m_pixmap);
            m_pixmap = 0;
        }
        if (!m_mapped)
            return;
        m_pixmap = xcb_generate_id(m_connection);
        Reply<xcb_generic_error_t> error(xcb_request_check(
            m_connection, xcb_composite_name_window_pixmap_checked(m_connection, m_window, m_pixmap)));
        // Zero stands for no picture: capture() then takes nothing, and the refused id is never
        // freed.
        if (error)
            m_pixmap = 0;
    }

    // Each turn applies settings and events first, then looks at the pointer, captures if a slot
    // is due, and sleeps. With this order a frame carries the masks and the window state known at
    // that turn.
    void loop()
    {
        using namespace std::chrono;
        // The lower limit of 1 keeps a rate of zero from dividing by zero; 50 frames a second give
        // 20 ms.
        const auto interval = duration_cast<SteadyClock::duration>(
            duration<double>(1.0 / std::max(1, m_options.maxFramesPerSecond)));
        auto nextSlot = SteadyClock::now();
        m_dirty = true; // the first frame comes at once
        m_changedAt = nanosecondsNow();
        pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_shared->wake, POLLIN, 0}};

        while (!m_shared->stopping.load(std::memory_order_acquire) && !m_ended) {
            takeSettings();
            handleEvents();
            // A lost connection counts as the end of the source, so the main thread is told.
            if (m_ended || xcb_connection_has_error(m_connection)) {
                m_ended = true;
                break;
            }
            if (m_options.showsCursor)
                followPointer();
            const auto now = SteadyClock::now();
            // With 20 ms slots and one due at 100, a capture at 105 sets the next to 120, so the
            // delay does not add up. A capture at 130 is a whole slot late and sets it to 150.
            if (m_dirty && now >= nextSlot) {
                capture();
                // The slots keep their cadence while the picture keeps changing, so a late wake-up does not
                // lower the rate; after a pause they start anew.
                nextSlot = now - nextSlot < interval ? nextSlot + interval : now + interval;
            }
            // Woken to the nanosecond, so frames keep to the rate without falling below it.
            std::optional<SteadyClock::duration> wait;
            // A dirty picture waits for its slot. Otherwise the pointer is looked at once per
            // interval, because its movements send no event here; without a cursor to show there
            // is no time limit.
            if (m_dirty)
                wait = std::max(nextSlot - SteadyClock::now(), SteadyClock::duration::zero());
            else if (m_options.showsCursor)
                wait = interval;
            timespec timeout{};
            if (wait) {
                // The nanosecond field must stay below one second: a wait of 1'000'000'000 becomes
                // 1 s and 0 ns.
                const auto ns = duration_cast<nanoseconds>(*wait).count();
                timeout = {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
            }
            ppoll(fds, 2, wait ? &timeout : nullptr, nullptr);
            // Reading sets the counter back to zero; left alone, it would end every later wait at
            // once.
            if (fds[1].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(m_shared->wake, &count, sizeof count);
            }
        }
    }

    void takeSettings()
    {
        std::unique_ptr<Settings> settings(
            m_shared->pendingSettings.exchange(nullptr, std::memory_order_acq_rel));
        if (!settings)
            return;
        // Only a display stream takes a new area; a window's area follows the window itself.
        if (!isWindow() && settings->displayFrame.isValid()) {
            m_area = settings->displayFrame;
            // A display that moved often means a root of another size, so rootRect() has to ask
            // again.
            m_rootSize = {};
        }
        m_masks = settings->masks;
        // New masks must show even when nothing on the screen changes.
        markDirty();
    }

    // Keeps the time of the first change since the last capture: changes at 10 and 14 ms, captured
    // at 20, are dated 10.
    void markDirty()
    {
        if (!m_dirty) {
            m_dirty = true;
            m_changedAt = nanosecondsNow();
        }
    }

    void handleEvents()
    {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
            Reply<xcb_generic_event_t> event(raw);
            // The top bit only marks events sent by another client; without the mask such an event
            // would match no type.
            const uint8_t type = event->response_type & 0x7f;
            if (type == m_damageEvent) {
                markDirty();
            } else if (type == m_cursorEvent) {
                // The old picture is dropped at once and the new one fetched when a frame needs
                // it, so several changes in a row cost one request.
                m_cursor = {};
                m_cursorStale = true;
            } else if (type == XCB_CONFIGURE_NOTIFY && isWindow()) {
                const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(raw);
                const QSize size(configure->width + 2 * configure->border_width,
                                 configure->height + 2 * configure->border_width);
                // The event also comes when the window merely moves, which changes neither its
                // picture nor its pixmap.
                if (configure->window == m_window && size != m_area.size()) {
                    m_area.setSize(size);
                    namePixmap();
                    markDirty();
                }
            } else if (type == XCB_MAP_NOTIFY && isWindow()) {
                m_mapped = true;
                // The size may have changed while the window was unmapped, and the area has to
                // match the new pixmap.
                readWindowSize();
                namePixmap();
                markDirty();
            } else if (type == XCB_UNMAP_NOTIFY && isWindow()) {
                m_mapped = false;
                // With the window unmapped this only drops the pixmap. A managed window may just
                // be minimised, so its stream stays open and resumes when it is mapped again.
                namePixmap();
                if (!m_managed)
                    m_ended = true;
            } else if (type == XCB_PROPERTY_NOTIFY && isWindow()) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(raw);
                if (property->atom == m_wmState) {
                    // Going from Normal (1) to Iconic (3) keeps the window managed; Withdrawn (0)
                    // or a deleted property ends the stream. A window that becomes managed later
                    // is judged by this rule from then on.
                    const bool managed = hasWmState();
                    if (m_managed && !managed)
                        m_ended = true;
                    m_managed = managed;
                }
            } else if (type == XCB_DESTROY_NOTIFY && isWindow()) {
                m_ended = true;
            }
        }
    }

    // The pointer counts as a change of the picture when it moves over it or leaves it.
    void followPointer()
    {
        Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
            m_connection, xcb_query_pointer(m_connection, isWindow() ? m_window : m_root), nullptr));
        std::optional<QPoint> position;
        if (pointer && pointer->same_screen) {
            // Positions are relative to the captured picture: for a display at 1920,0 a pointer at
            // 2000,300 becomes 80,300.
            const QPoint at = isWindow() ? QPoint(pointer->win_x, pointer->win_y)
                                         : QPoint(pointer->root_x, pointer->root_y) - m_area.topLeft();
            if (QRect(QPoint(0, 0), m_area.size()).contains(at))
                position = at;
        }
        // Comparing the optional values covers entering, moving and leaving. A new cursor shape
        // matters only while the pointer is over the picture.
        if (position != m_pointer || (position && m_cursorStale)) {
            m_pointer = position;
            markDirty();
        }
    }

    void refreshCursor()
    {
        // Cleared before asking, so a failed request is not repeated with every frame; the next
        // cursor change sets it again.
        m_cursorStale = false;
        Reply<xcb_xfixes_get_cursor_image_reply_t> reply(xcb_xfixes_get_cursor_image_reply(
            m_connection, xcb_xfixes_get_cursor_image(m_connection), nullptr));
        if (!reply || reply->width == 0 || reply->height == 0)
            return;
        QImage image(reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(reply.get())),
                     reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
        // The image above only borrows the reply's memory, which is freed on return, so the pixels
        // are copied.
        m_cursor = {image.copy(), QPoint(reply->xhot, reply->yhot)};
    }

    void capture()
    {
        // Cleared even if no picture comes out of it, so a failed grab waits for the next change
        // instead of being repeated at once.
        m_dirty = false;
        const qint64 changedAt = m_changedAt;
        // Subtracted before reading, so a change made while the image is read is reported again.
        xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
        QImage image;
        if (isWindow()) {
            // An unmapped window has no pixmap; the image stays null and no frame is offered.
            if (m_pixmap)
                image = m_grabber->grab(m_pixmap, QRect(QPoint(0, 0), m_area.size()));
        } else {
            // A display's frame may reach beyond the root, and only the part inside it can be
            // read.
            const QRect area = m_area.intersected(rootRect());
            if (!area.isEmpty())
                image = m_grabber->grab(m_root, area);
        }
        if (image.isNull())
            return;
        if (!isWindow() && !m_masks.isEmpty()) {
            QPainter painter(&image);
            // Masks come in root coordinates: one at 2000,100 on a display at 1920,0 is filled at
            // 80,100. They are painted before the cursor, so the pointer stays visible over them.
            for (const QRect& mask : std::as_const(m_masks))
                painter.fillRect(mask.translated(-m_area.topLeft()), Qt::black);
        }
        if (m_options.showsCursor && m_pointer) {
            if (m_cursorStale)
                refreshCursor();
            drawCursor(image, m_cursor, *m_pointer);
        }
        m_shared->frames->offer(Frame{std::move(image), changedAt});
    }

    // Asks for the size once and keeps it. When the request fails it stays invalid, so the next
    // call asks again.
    QRect rootRect()
    {
        if (!m_rootSize.isValid()) {
            Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
            if (geometry)
                m_rootSize = QSize(geometry->width, geometry->height);
        }
        return QRect(QPoint(0, 0), m_rootSize);
    }

    X11CaptureStream::Target m_target;
    X11CaptureStream::Options m_options;
    std::shared_ptr<X11CaptureStream::Shared> m_shared;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::unique_ptr<X11::ImageGrabber> m_grabber;
    uint8_t m_damageEvent = 0;
    uint8_t m_cursorEvent = 0;
    xcb_damage_damage_t m_damage = 0;

    xcb_window_t m_window = 0;
    // Zero while the window has no picture, as when it is unmapped.
    xcb_pixmap_t m_pixmap = 0;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    bool m_mapped = false;
    // Decides what closes the window: losing WM_STATE when set, unmapping when not.
    bool m_managed = false;

    // The captured area: the window's size at 0,0, or the display's part of the root.
    QRect m_area;
    // Invalid until asked for, and again after a new display frame.
    QSize m_rootSize;
    QList<QRect> m_masks;

    bool m_dirty = false;
    qint64 m_changedAt = 0;
    bool m_ended = false;
    // In picture coordinates; empty while the pointer is elsewhere.
    std::optional<QPoint> m_pointer;
    Cursor m_cursor;
    // Starts true, so the first frame with the pointer on it fetches the cursor.
    bool m_cursorStale = true;
};

} // namespace

X11CaptureStream::X11CaptureStream(Target target, Options options)
    : m_target(std::move(target)), m_options(options), m_shared(std::make_shared<Shared>())
{
    // Gives later posts a valid frame even if only the masks are ever set. For a window it stays
    // invalid, and the thread ignores it.
    if (auto* display = std::get_if<Display>(&m_target))
        m_shared->settings.displayFrame = display->frame;
}

X11CaptureStream::~X11CaptureStream()
{
    stop();
}

// Does nothing while the thread exists or after stop, and then the given handler is not kept or
// called.
void X11CaptureStream::start(std::function<void(QString)> started)
{
    if (m_thread.joinable() || m_shared->stopping.load())
        return;
    m_shared->started = std::move(started);
    // The thread gets copies and a share of the common state, so it never reaches into the stream
    // object.
    m_thread = std::thread([target = m_target, options = m_options, shared = m_shared] {
        CaptureThread(target, options, shared).run();
    });
}

void X11CaptureStream::setFrameReceiver(FrameReceiver receiver)
{
    if (!receiver) {
        m_shared->frames->setReceiver({});
        return;
    }
    m_shared->frames->setReceiver(
        [receiver = std::move(receiver)](Frame frame) { receiver(std::move(frame.image), frame.changedAt); });
}

// Called on the main thread when the source ends by itself. Replacing it needs no lock, since the
// thread never touches it directly.
void X11CaptureStream::setEndedHandler(std::function<void()> ended)
{
    m_shared->ended = std::move(ended);
}

// Changes the main thread's copy and posts the whole of it. The exchange hands back a set the
// thread has not taken, or null, and deleting null does nothing.
void X11CaptureStream::setDisplayFrame(const QRect& frame)
{
    m_shared->settings.displayFrame = frame;
    delete m_shared->pendingSettings.exchange(new Settings(m_shared->settings), std::memory_order_acq_rel);
    m_shared->wakeThread();
}

void X11CaptureStream::setMaskedRects(const QList<QRect>& rects)
{
    // An unchanged list posts nothing, which spares the thread a capture.
    if (rects == m_shared->settings.masks)
        return;
    m_shared->settings.masks = rects;
    delete m_shared->pendingSettings.exchange(new Settings(m_shared->settings), std::memory_order_acq_rel);
    m_shared->wakeThread();
}

// The flag goes up before the wake-up, so the thread sees it and leaves its loop. It waits for the
// thread, so it must not be called from there. Calling it again is harmless, as there is nothing
// left to join.
void X11CaptureStream::stop()
{
    m_shared->stopping.store(true, std::memory_order_release);
    m_shared->wakeThread();
    if (m_thread.joinable())
        m_thread.join();
    // Closed after the join, when the thread can offer no more frames.
    m_shared->frames->close();
    // Letting the handlers go also releases whatever they captured.
    m_shared->started = nullptr;
    m_shared->ended = nullptr;
}

} // namespace Zadizo
