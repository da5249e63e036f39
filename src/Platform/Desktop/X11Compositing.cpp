/*
 * Tracks whether a compositing manager runs on the X screen by watching who owns that screen's
 * manager selection. The constructor works over Qt's own connection: it finds the screen, interns
 * the selection's atom, asks XFixes for owner changes and then reads the current owner. Later
 * changes arrive as native events, which the filter turns into a new active state and a changed()
 * signal. Where a setup step fails early, the state keeps its initial value of true.
 */
#include "Platform/Desktop/X11Compositing.h"

#include "Platform/Desktop/X11Connection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace Zadizo {

namespace {

// The screen number of the display name (":0" is screen 0, ":0.1" screen 1).
int defaultScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    // The dot is searched only after the last colon, so dots in a host name don't count: "a.b:0"
    // gives screen 0, ":0.1" gives 1.
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon + 1);
    bool ok = false;
    const int screen = dot > colon && colon >= 0 ? display.mid(dot + 1).toInt(&ok) : 0;
    return ok ? screen : 0;
}

xcb_screen_t* screenAt(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // rem counts the screens left, so a number past the last one ends the loop and gives null.
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == number)
            return it.data;
    return nullptr;
}

bool hasOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

} // namespace

X11Compositing::X11Compositing(QObject* parent) : Compositing(parent)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const int number = defaultScreen();
    xcb_screen_t* screen = screenAt(connection, number);
    m_selection = internAtom(connection, ("_NET_WM_CM_S" + QByteArray::number(number)).constData());
    if (!screen || m_selection == XCB_ATOM_NONE)
        return;

    // Told of every new owner, and of an owner whose window or connection goes (a compositor that quits or
    // dies); asked for before the owner is read, so no change falls between the two.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes wants the client to announce its version before any other request. The reply is
        // of no interest, but it has to be fetched and freed.
        std::free(xcb_xfixes_query_version_reply(
            connection,
            xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        xcb_xfixes_select_selection_input(connection, screen->root, m_selection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
        m_notifyEvent = static_cast<std::uint8_t>(xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    // Without XFixes this one reading stands for the object's whole life.
    m_active = hasOwner(connection, m_selection);
}

X11Compositing::~X11Compositing()
{
    // The application may already be gone when this object is destroyed late.
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11Compositing::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != m_notifyEvent)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != m_selection)
        return false;
    const bool active = notify->owner != XCB_NONE;
    // When one compositor takes over from another, the owner changes but the state stays true, and
    // no signal goes out.
    if (active != m_active) {
        m_active = active;
        Q_EMIT changed();
    }
    // Qt reads these events too, for its clipboard.
    return false;
}

} // namespace Zadizo
