#pragma once

// Helpers for tests on the test environment's X display (LEFT 1280x800 primary, RIGHT 1920x1080 beside it):
// running its tools, changing its monitors and reading what X knows of our windows.

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace Zadizo::Test {

inline void run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    QVERIFY2(process.waitForFinished(10000), qPrintable(program));
    QVERIFY2(process.exitCode() == 0, qPrintable(program + ": " + process.readAllStandardError()));
}

inline void xdotool(const QStringList& arguments)
{
    run("xdotool", arguments);
}

inline bool hasScreen(const QString& name)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return true;
    return false;
}

// Puts LEFT or RIGHT back where the test environment has it; "*LEFT" makes LEFT the primary again.
inline void setMonitor(const QString& spec, const QString& name)
{
    run("xrandr", {"--setmonitor", spec, name == "LEFT" ? "1280/339x800/212+0+0" : "1920/508x1080/286+1280+0",
                   name == "LEFT" ? "screen" : "none"});
}

inline xcb_connection_t* x11()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Whether X stacks the first window above the second (no window manager reparents them here).
inline bool stackedAbove(const QWidget& upper, const QWidget& lower)
{
    xcb_connection_t* connection = x11();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    int upperAt = -1;
    int lowerAt = -1;
    for (int i = 0; i < count; ++i) { // bottom to top
        if (children[i] == upper.winId())
            upperAt = i;
        if (children[i] == lower.winId())
            lowerAt = i;
    }
    std::free(tree);
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

inline xcb_atom_t atom(const char* name)
{
    xcb_connection_t* connection = x11();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// A window property of 32-bit items (cardinals, atoms), as X holds it.
inline QList<quint32> windowProperty(const QWidget& window, const char* name, xcb_atom_t type)
{
    xcb_connection_t* connection = x11();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window.winId(), atom(name), type, 0, 64), nullptr);
    QList<quint32> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        values = QList<quint32>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace Zadizo::Test
