/*
 * Asks mocked D-Bus services which inhibitors they hold and unpacks the replies into plain structs
 * that tests can compare. Both readers send their request through busCall() and then walk the
 * first reply argument as an array of structures.
 */
#pragma once

// Readers of what the logind and screen saver mocks hold.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>

namespace Zadizo::Test {

// Blocks the calling thread until the reply comes or five seconds pass. A failed call also returns
// a message, of error type, so the caller has to look at the type to tell.
inline QDBusMessage busCall(const QDBusConnection& bus, const QString& service, const QString& path,
                            const QString& interface, const QString& method, const QVariantList& args = {})
{
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, 5000);
}

struct LogindInhibitor
{
    QString what, who, why, mode;
};

inline QList<LogindInhibitor> logindInhibitors(const QDBusConnection& bus)
{
    const QDBusMessage reply =
        busCall(bus, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    QList<LogindInhibitor> result;
    // It must be const: on a non-const QDBusArgument, beginStructure() and its kind pick the
    // overloads that write instead of read.
    const auto array = reply.arguments().value(0).value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        LogindInhibitor inhibitor;
        uint uid = 0, pid = 0;
        array.beginStructure();
        // The reads follow the order of the fields in the reply, four strings and then two
        // unsigned integers. The user and process ids are read but not kept.
        array >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
        array.endStructure();
        result << inhibitor;
    }
    array.endArray();
    return result;
}

struct ScreenSaverInhibition
{
    uint cookie = 0;
    QString application, reason;
};

// Through the mock's own GetInhibitors: the real interface cannot list them.
inline QList<ScreenSaverInhibition> screenSaverInhibitions(const QDBusConnection& bus)
{
    const QDBusMessage reply = busCall(
        bus, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetInhibitors"));
    QList<ScreenSaverInhibition> result;
    const auto array = reply.arguments().value(0).value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        ScreenSaverInhibition inhibition;
        array.beginStructure();
        // The cookie comes first in this structure, before the two strings.
        array >> inhibition.cookie >> inhibition.application >> inhibition.reason;
        array.endStructure();
        result << inhibition;
    }
    array.endArray();
    return result;
}

} // namespace Zadizo::Test
