/*
 * Confirms the desktop that other tests build on: two monitors, a tray that embeds icons, and
 * D-Bus services on the system and session buses. Bus tests send their requests through busCall()
 * and compare the replies with fixed expectations. Where a request changes state, as with the
 * inhibitors, the test reads the service's list back, releases what it took and checks that the
 * list is empty again. The services must already be in the expected state, since nothing here sets
 * them up.
 */
#include "InhibitorMocks.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

// What the tests labelled env rely on: the display layout, the tray, and the services on both private buses.
class TestEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoMonitorsLeftIsPrimary();
    void trayEmbedsAnIcon();
    void powerIsOnMainsWithLidOpen();
    void loginManagerHandsOutInhibitors();
    void screenSaverInhibitsUntilReleased();
    void secretServiceHasUnlockedDefaultCollection();
};

using Zadizo::Test::busCall;

namespace {

// UPower uses the same name for its bus service and for the interface of its main object, so this
// string is passed as both.
const QString upower = QStringLiteral("org.freedesktop.UPower");

// Reads one property through the standard D-Bus interface. Get wraps its answer in a variant,
// which is unwrapped here. A failed call gives an invalid QVariant, so a comparison with an
// expected value fails and an absent service is not mistaken for false.
QVariant busProperty(const QDBusConnection& bus, const QString& service, const QString& path,
                     const QString& iface, const QString& name)
{
    const QDBusReply<QDBusVariant> reply =
        busCall(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                {iface, name});
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// Fetches the properties of one interface in a single call. An error gives an empty map, in which
// a lookup of Type converts to 0, so such a device is not counted as line power.
QVariantMap allProperties(const QDBusConnection& bus, const QString& service, const QString& path,
                          const QString& iface)
{
    const QDBusReply<QVariantMap> reply =
        busCall(bus, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("GetAll"), {iface});
    return reply.value();
}

} // namespace

void TestEnvironment::twoMonitorsLeftIsPrimary()
{
    const auto screens = QGuiApplication::screens();
    // QCOMPARE leaves the test on a mismatch, which keeps at(1) below within range.
    QCOMPARE(screens.size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("LEFT"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
    QCOMPARE(screens.at(1)->name(), QStringLiteral("RIGHT"));
    // RIGHT begins at x 1280, just where LEFT ends, so the two monitors meet without gap or
    // overlap.
    QCOMPARE(screens.at(1)->geometry(), QRect(1280, 0, 1920, 1080));
}

void TestEnvironment::trayEmbedsAnIcon()
{
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::red);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    // Tests click the icon at its geometry, which is only known once the host has embedded it.
    QTRY_VERIFY(!icon.geometry().isEmpty());
    // The whole icon must lie on the primary monitor, so the tray belongs to LEFT.
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(icon.geometry()));
}

void TestEnvironment::powerIsOnMainsWithLidOpen()
{
    const auto bus = QDBusConnection::systemBus();
    const auto main = QStringLiteral("/org/freedesktop/UPower");
    QCOMPARE(busProperty(bus, upower, main, upower, QStringLiteral("OnBattery")), QVariant(false));
    QCOMPARE(busProperty(bus, upower, main, upower, QStringLiteral("LidIsPresent")), QVariant(true));
    QCOMPARE(busProperty(bus, upower, main, upower, QStringLiteral("LidIsClosed")), QVariant(false));

    const QDBusReply<QList<QDBusObjectPath>> devices =
        busCall(bus, upower, main, upower, QStringLiteral("EnumerateDevices"));
    QVERIFY2(devices.isValid(), qPrintable(devices.error().message()));
    int linePower = 0;
    for (const auto& device : devices.value()) {
        const auto props =
            allProperties(bus, upower, device.path(), QStringLiteral("org.freedesktop.UPower.Device"));
        // Type 1 is line power in UPower's device types. Other devices, such as batteries, are
        // passed over.
        if (props.value(QStringLiteral("Type")).toUInt() == 1) {
            ++linePower;
            QCOMPARE(props.value(QStringLiteral("Online")), QVariant(true));
        }
    }
    // Without this count, a list with no line power device would get through the loop unchecked.
    QCOMPARE(linePower, 1);
}

void TestEnvironment::loginManagerHandsOutInhibitors()
{
    const auto bus = QDBusConnection::systemBus();
    const auto login = QStringLiteral("org.freedesktop.login1");
    const auto path = QStringLiteral("/org/freedesktop/login1");
    const auto manager = QStringLiteral("org.freedesktop.login1.Manager");
    // Asks for the current holders anew on each call, which lets the retrying comparison at the
    // end watch the list until it empties.
    const auto holders = [&] {
        QStringList who;
        for (const Zadizo::Test::LogindInhibitor& inhibitor : Zadizo::Test::logindInhibitors(bus))
            who << inhibitor.who;
        return who;
    };

    {
        // The arguments say what to inhibit, who asks, why, and in which mode. The reply keeps the
        // descriptor open, and logind holds the inhibitor for as long as it is, so the lock ends
        // with this block.
        const QDBusReply<QDBusUnixFileDescriptor> reply =
            busCall(bus, login, path, manager, QStringLiteral("Inhibit"),
                    {QStringLiteral("idle"), QStringLiteral("TestEnvironment"), QStringLiteral("check"),
                     QStringLiteral("block")});
        QVERIFY2(reply.isValid(), qPrintable(reply.error().message()));
        QVERIFY(reply.value().isValid());
        // The full list is compared, so no other program may hold an inhibitor while this runs.
        QCOMPARE(holders(), QStringList{QStringLiteral("TestEnvironment")});
    }
    // Closing the last copy of the descriptor releases the inhibitor.
    QTRY_COMPARE(holders(), QStringList{});
}

void TestEnvironment::screenSaverInhibitsUntilReleased()
{
    const auto bus = QDBusConnection::sessionBus();
    const auto service = QStringLiteral("org.freedesktop.ScreenSaver");
    const auto path = QStringLiteral("/org/freedesktop/ScreenSaver");
    // Collects the cookies in the order the helper lists them. The comparison below relies on that
    // order, with the first request ahead of the second.
    const auto inhibitors = [&] {
        QList<uint> cookies;
        for (const Zadizo::Test::ScreenSaverInhibition& inhibition :
             Zadizo::Test::screenSaverInhibitions(bus))
            cookies << inhibition.cookie;
        return cookies;
    };

    // Both requests carry the same application name and reason, yet each has to get a cookie of
    // its own so that it can be released by itself.
    const QDBusReply<uint> first = busCall(bus, service, path, service, QStringLiteral("Inhibit"),
                                           {QStringLiteral("TestEnvironment"), QStringLiteral("check")});
    const QDBusReply<uint> second = busCall(bus, service, path, service, QStringLiteral("Inhibit"),
                                            {QStringLiteral("TestEnvironment"), QStringLiteral("check")});
    QVERIFY2(first.isValid(), qPrintable(first.error().message()));
    QVERIFY(first.value() != 0);
    QVERIFY(second.value() != first.value());
    QCOMPARE(inhibitors(), (QList<uint>{first.value(), second.value()}));

    // Releasing one cookie must leave the other inhibition in place, although both came from the
    // same application.
    busCall(bus, service, path, service, QStringLiteral("UnInhibit"), {first.value()});
    QCOMPARE(inhibitors(), QList<uint>{second.value()});
    busCall(bus, service, path, service, QStringLiteral("UnInhibit"), {second.value()});
    QCOMPARE(inhibitors(), QList<uint>{});
}

void TestEnvironment::secretServiceHasUnlockedDefaultCollection()
{
    const auto bus = QDBusConnection::sessionBus();
    const auto secrets = QStringLiteral("org.freedesktop.secrets");
    // This asks only whether the name has an owner now and does not start the service, so it must
    // already be running.
    QVERIFY(bus.interface()->isServiceRegistered(secrets));
    const QDBusReply<QDBusObjectPath> alias =
        busCall(bus, secrets, QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"),
                {QStringLiteral("default")});
    QVERIFY2(alias.isValid(), qPrintable(alias.error().message()));
    // The Secret Service answers with the path / when no collection has the alias, so a valid
    // reply alone does not prove that a default collection exists.
    QVERIFY(alias.value().path() != QStringLiteral("/"));
    // Unlocking a collection can bring up a prompt, which an unattended test has nobody to answer,
    // so it must be open beforehand.
    QCOMPARE(busProperty(bus, secrets, alias.value().path(),
                         QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")),
             QVariant(false));
}

QTEST_MAIN(TestEnvironment)
#include "TestEnvironment.moc"
