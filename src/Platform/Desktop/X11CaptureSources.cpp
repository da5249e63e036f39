/*
 * Lists the windows on the X display that can be shared and takes small pictures of windows or
 * screen areas. The constructor opens a connection and looks up the atoms; when that fails the
 * object stays closed, and the methods return empty results. The window list comes from the window
 * manager's property or else from the window tree, and is then filtered by id, type, process and
 * size. Thumbnails go through the same image grabber and are scaled to the caller's bound. The
 * calls wait for the server's replies, so each costs at least one round trip while the connection
 * is open.
 */
#include "Platform/Desktop/X11CaptureSources.h"

#include "X11Grab.h"

#include <xcb/composite.h>

#include <cstdlib>
#include <cstring>

namespace Zadizo {

using X11::Reply;

struct X11CaptureSources::Connection
{
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::unique_ptr<X11::ImageGrabber> grabber;
    // Windows already redirected over this connection, so that later thumbnails of them skip the
    // request.
    QSet<quint32> redirected;
    // True when the server can name a window's off-screen picture, which windowThumbnail depends
    // on.
    bool composite = false;

    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t wmPid = XCB_ATOM_NONE;
    xcb_atom_t netName = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t windowType = XCB_ATOM_NONE;
    xcb_atom_t typeDock = XCB_ATOM_NONE;
    xcb_atom_t typeDesktop = XCB_ATOM_NONE;

    // Reads a property from its start. The limit counts 32-bit units, so the default of 1024 reads
    // at most 4096 bytes and a longer value is cut there.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                                             uint32_t longs = 1024) const
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, name, type, 0, longs), nullptr));
        // The server reports a missing property as a reply of type None, not as an error. Both
        // become a null reply here, so callers have one case to test; they still check the format
        // before reading the value.
        if (reply && reply->type == XCB_ATOM_NONE)
            reply.reset();
        return reply;
    }

    QList<quint32> windowList(xcb_window_t window, xcb_atom_t name) const
    {
        QList<quint32> ids;
        if (auto reply = property(window, name, XCB_ATOM_WINDOW); reply && reply->format == 32) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            // The length is in bytes: 12 bytes hold three window ids.
            ids = QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
        }
        return ids;
    }

    // Tries the UTF-8 name, then the older WM_NAME, then the class name. The first property found
    // with 8-bit data gives the title; a window with none of them gets an empty one.
    QString title(xcb_window_t window) const
    {
        if (auto reply = property(window, netName, utf8); reply && reply->format == 8)
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                     xcb_get_property_value_length(reply.get()));
        if (auto reply = property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY); reply && reply->format == 8)
            return QString::fromLocal8Bit(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                          xcb_get_property_value_length(reply.get()));
        // WM_CLASS holds the instance and the class name, each ending in a zero.
        if (auto reply = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING); reply && reply->format == 8) {
            const QByteArray names(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                   xcb_get_property_value_length(reply.get()));
            // The bytes "xterm", zero, "XTerm", zero split into "xterm", "XTerm" and an empty
            // part, so index 1 is the class. A value with no zero in it gives an empty title.
            return QString::fromLocal8Bit(names.split('\0').value(1));
        }
        return {};
    }

    // Docks (panels, trays) and the desktop are not windows a host shares.
    bool isShareable(xcb_window_t window) const
    {
        // A window may list several types in order of preference, and one dock or desktop type
        // among them is enough to drop it. A window that states no type is kept.
        if (auto reply = property(window, windowType, XCB_ATOM_ATOM); reply && reply->format == 32) {
            const auto* types = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
                if (types[i] == typeDock || types[i] == typeDesktop)
                    return false;
        }
        return true;
    }

    // Absent when the window does not carry the property; windows() then keeps the window, since
    // an absent value equals no process id.
    std::optional<qint64> pid(xcb_window_t window) const
    {
        if (auto reply = property(window, wmPid, XCB_ATOM_CARDINAL);
            reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
            return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::nullopt;
    }

    // Without a window manager: the mapped, managed-looking children of the root.
    QList<quint32> topLevels(xcb_window_t parent) const
    {
        QList<quint32> ids;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
        // The parent may be gone or the connection lost; the list is then empty.
        if (!tree)
            return ids;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr));
            // Override-redirect windows are the ones window managers leave alone, such as menus
            // and tool tips. Input-only windows have no picture to share.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                !attributes->override_redirect && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                ids << children[i];
        }
        return ids;
    }
};

X11CaptureSources::X11CaptureSources() : m_x(std::make_unique<Connection>())
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object has to be disconnected
    // too. The stored connection stays null, which is what isOpen tests.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_x->connection = connection;
    m_x->root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    m_x->grabber = std::make_unique<X11::ImageGrabber>(connection);
    m_x->clientList = X11::atom(connection, "_NET_CLIENT_LIST");
    m_x->wmPid = X11::atom(connection, "_NET_WM_PID");
    m_x->netName = X11::atom(connection, "_NET_WM_NAME");
    m_x->utf8 = X11::atom(connection, "UTF8_STRING");
    m_x->windowType = X11::atom(connection, "_NET_WM_WINDOW_TYPE");
    m_x->typeDock = X11::atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    m_x->typeDesktop = X11::atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const auto* composite = xcb_get_extension_data(connection, &xcb_composite_id);
    if (composite && composite->present) {
        // Composite expects a client to ask for the version before it uses the extension. Naming a
        // window's pixmap came with 0.2, so 0.1 does not pass and 0.4 does.
        Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
            connection, xcb_composite_query_version(connection, 0, 4), nullptr));
        m_x->composite = version && (version->major_version > 0 || version->minor_version >= 2);
    }
}

X11CaptureSources::~X11CaptureSources()
{
    if (!m_x->connection)
        return;
    // The grabber was made on this connection, so it goes while the connection is still open.
    m_x->grabber.reset();
    // Closing the connection also ends the redirections made for the thumbnails.
    xcb_disconnect(m_x->connection);
}

bool X11CaptureSources::isOpen() const
{
    return m_x->connection != nullptr;
}

QList<CaptureWindowInfo> X11CaptureSources::windows(qint64 excludedProcess,
                                                    const QSet<quint32>& excludedWindows,
                                                    quint32 listRoot) const
{
    QList<CaptureWindowInfo> found;
    if (!isOpen())
        return found;
    const xcb_window_t root = listRoot ? listRoot : m_x->root;
    // A missing property and an empty list look the same here; both lead to the walk through the
    // tree.
    QList<quint32> ids = m_x->windowList(root, m_x->clientList);
    if (ids.isEmpty())
        ids = m_x->topLevels(root);
    for (quint32 id : std::as_const(ids)) {
        if (excludedWindows.contains(id) || !m_x->isShareable(id))
            continue;
        // Zero turns the process filter off and saves the round trip for the property.
        if (excludedProcess && m_x->pid(id) == excludedProcess)
            continue;
        // A window can close between the listing and this request; it then has no geometry and is
        // skipped.
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_x->connection, xcb_get_geometry(m_x->connection, id), nullptr));
        if (!geometry || geometry->width == 0 || geometry->height == 0)
            continue;
        found << CaptureWindowInfo{id, m_x->title(id), QSize(geometry->width, geometry->height)};
    }
    return found;
}

namespace {

// Fits the picture into the bound and keeps its proportions: 1920x1080 in 320x320 becomes 320x180.
// A smaller picture is enlarged, and an empty bound leaves the size as it is.
QImage shrink(const QImage& image, QSize bound)
{
    if (image.isNull() || bound.isEmpty())
        return image;
    return image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Takes the picture from the window's off-screen storage, not from the screen, so windows lying
// over it do not show. Without a usable Composite extension the result is null.
QImage X11CaptureSources::windowThumbnail(quint32 window, QSize bound)
{
    if (!isOpen() || !m_x->composite)
        return {};
    xcb_connection_t* connection = m_x->connection;
    if (!m_x->redirected.contains(window)) {
        // Redirection gives the window storage of its own. The automatic mode leaves it to the
        // server to keep painting the window on the screen.
        xcb_composite_redirect_window(connection, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        m_x->redirected.insert(window);
    }
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry)
        return {};
    // The pixmap is named anew for each thumbnail, because a name stays with the storage the
    // window had at that moment and a resize gives the window new storage.
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    // The checked request brings a refusal back here, for instance for a window that is not
    // mapped, instead of leaving it in the event queue.
    Reply<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_composite_name_window_pixmap_checked(connection, window, pixmap)));
    if (error)
        return {};
    // The window's pixmap includes its border on both sides, while the geometry's width does not:
    // 800 with a border of 2 makes 804.
    const QImage image = m_x->grabber->grab(pixmap, QRect(0, 0, geometry->width + 2 * geometry->border_width,
                                                          geometry->height + 2 * geometry->border_width));
    // This gives up only the name; the window keeps its storage. Without it, storage the window
    // has since replaced would stay on the server.
    xcb_free_pixmap(connection, pixmap);
    return shrink(image, bound);
}

// Reads the root, so the picture shows whatever is visible in the area, in root coordinates.
QImage X11CaptureSources::areaThumbnail(const QRect& area, QSize bound)
{
    if (!isOpen())
        return {};
    return shrink(m_x->grabber->grab(m_x->root, area), bound);
}

bool isWaylandSession()
{
    // Either variable is enough; an X11 session normally has neither sign.
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace Zadizo
