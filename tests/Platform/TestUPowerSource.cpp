/*
 * Checks how UPowerSource turns UPower's D-Bus properties into a reading of external power and lid
 * state. The tests each set up a PrivateBus of their own, so the machine's real UPower has no say
 * in the results. Ordinary readings and changes come from dbusmock, steered through UPowerMock; a
 * service that answers late or not at all is played by objects registered from the test's own
 * thread. Such an object can reply only while this thread's event loop runs, so in those tests it
 * matters whether a line blocks or waits with QTRY.
 */
#include "Platform/System/UPowerSource.h"
#include "PrivateBus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kInterface = QStringLiteral("org.freedesktop.UPower");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");

// Drives the UPower mock as the hardware would. Plain messages: interfaces would cache introspection per bus.
class UPowerMock
{
public:
    explicit UPowerMock(const QDBusConnection& bus) : m_bus(bus) {}

    void setDaemon(const QString& name, bool value)
    {
        // Properties.Set expects a variant as its third argument, so the bool is wrapped in
        // QDBusVariant; a bare bool would go out with another signature.
        call(kPath, "org.freedesktop.DBus.Properties", "Set",
             {kInterface, name, QVariant::fromValue(QDBusVariant(value))});
    }
    // A line-power device; dbusmock leaves out its Type, which real ones carry.
    QString addLinePower(const QString& name, bool online)
    {
        // The reply carries the object path of the new device, which the calls below and the
        // caller need. A reply without arguments becomes an empty string, which readsPowerAndLid()
        // checks for.
        const QDBusMessage reply = call(kPath, kMock, "AddAC", {name, "AC adapter"});
        if (reply.arguments().isEmpty())
            return {};
        const QString path = reply.arguments().first().toString();
        // The cast to uint matters: D-Bus tells signed from unsigned integers, and a plain 1 would
        // be sent as a signed one.
        call(path, kMock, "AddProperty",
             {"org.freedesktop.UPower.Device", "Type", QVariant::fromValue(uint(1))});
        // The device is on the bus before its Online value is set, so a source that is already
        // listening may see it half made. Such tests therefore wait for the final reading with
        // QTRY_COMPARE.
        setOnline(path, online);
        return path;
    }
    void setOnline(const QString& device, bool online)
    {
        // The call goes to the daemon's object and names the device as an argument, unlike
        // AddProperty, which goes to the device itself. The path must be typed as an object path,
        // not a string.
        call(kPath, kMock, "SetDeviceProperties",
             {QVariant::fromValue(QDBusObjectPath(device)), QVariantMap{{"Online", online}}});
    }
    void removeDevice(const QString& device)
    {
        call(kPath, kMock, "RemoveDevice", {QVariant::fromValue(QDBusObjectPath(device))});
    }

private:
    // Blocks until the reply is in, so changes made through the mock happen in the order written.
    // A failed call only warns here; the test then fails on the reading it compares.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args)
    {
        auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
        message.setArguments(args);
        const QDBusMessage reply = m_bus.call(message);
        if (reply.type() != QDBusMessage::ReplyMessage)
            qWarning("%s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
        return reply;
    }

    QDBusConnection m_bus;
};

// A UPower that answers what it is asked, from this very thread, once it is put on the bus.
class DaemonStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery READ onBattery)
    Q_PROPERTY(bool LidIsPresent READ lidIsPresent)
    Q_PROPERTY(bool LidIsClosed READ lidIsClosed)
public:
    // With the two values below this must read as {true, true}, which differs from an empty
    // reading, so it can only be seen once this object has answered.
    bool onBattery() const { return false; }
    bool lidIsPresent() const { return true; }
    bool lidIsClosed() const { return true; }
};

} // namespace

class TestUPowerSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsPowerAndLid_data()
    {
        QTest::addColumn<bool>("onBattery");
        QTest::addColumn<bool>("lidPresent");
        QTest::addColumn<bool>("lidClosed");
        QTest::addColumn<QList<bool>>("linePower");
        // The first value says whether the machine has external power, the second whether the lid
        // is closed, with nullopt for a machine without a lid.
        QTest::addColumn<PowerReading>("expected");

        QTest::newRow("battery, lid open")
            << true << true << false << QList<bool>{} << PowerReading{false, false};
        QTest::newRow("power, lid closed")
            << false << true << true << QList<bool>{} << PowerReading{true, true};
        // LidIsClosed is true here on purpose: without a lid the flag must be ignored and give
        // nullopt, not true.
        QTest::newRow("no lid") << false << false << true << QList<bool>{}
                                << PowerReading{true, std::nullopt};
        QTest::newRow("battery, adapter unplugged")
            << true << true << false << QList<bool>{false} << PowerReading{false, false};
        // One adapter online among several is enough, and it outweighs OnBattery: {false, true}
        // reads as external power although the daemon says battery.
        QTest::newRow("battery flag, one adapter online")
            << true << true << true << QList<bool>{false, true} << PowerReading{true, true};
        QTest::newRow("adapter plugged")
            << false << true << false << QList<bool>{true} << PowerReading{true, false};
    }
    void readsPowerAndLid()
    {
        QFETCH(bool, onBattery);
        QFETCH(bool, lidPresent);
        QFETCH(bool, lidClosed);
        QFETCH(QList<bool>, linePower);
        QFETCH(PowerReading, expected);

        Test::PrivateBus bus;
        QVERIFY(bus.isRunning());
        QVERIFY(bus.startMock("upower", kService));
        UPowerMock mock(bus.connection());
        mock.setDaemon("OnBattery", onBattery);
        mock.setDaemon("LidIsPresent", lidPresent);
        mock.setDaemon("LidIsClosed", lidClosed);
        // The index makes the names differ (ac0, ac1), so each row can have several devices side
        // by side.
        for (int i = 0; i < linePower.size(); ++i)
            QVERIFY(!mock.addLinePower(QString("ac%1").arg(i), linePower[i]).isEmpty());

        UPowerSource source(bus.connection());
        QCOMPARE(source.read(), expected);
        // The one-off query must agree with the long-lived source on the same bus state.
        QCOMPARE(UPowerSource::query(bus.connection(), 1s), expected);
    }

    void followsChanges()
    {
        Test::PrivateBus bus;
        QVERIFY(bus.isRunning());
        // LidIsPresent is not given, yet the readings below expect a lid, so this test relies on
        // the value the mock starts with.
        QVERIFY(bus.startMock("upower", kService, R"({"OnBattery": true, "LidIsClosed": false})"));
        UPowerMock mock(bus.connection());
        UPowerSource source(bus.connection());
        QCOMPARE(source.read(), (PowerReading{false, false}));
        // Attached after the first reading, so signals from the start-up don't count as news of
        // the lid.
        QSignalSpy told(&source, &PowerSource::changed);

        mock.setDaemon("LidIsClosed", true);
        QTRY_VERIFY(!told.isEmpty()); // listeners hear of it without asking
        // A plain compare, not a waiting one: by the time changed() is emitted, read() must
        // already give the new state.
        QCOMPARE(source.read(), (PowerReading{false, true}));
        // OnBattery stays true from here until the mock is stopped, so external power comes and
        // goes with the adapter alone.
        const QString adapter = mock.addLinePower("ac", true);
        QTRY_COMPARE(source.read(), (PowerReading{true, true}));
        mock.setOnline(adapter, false);
        QTRY_COMPARE(source.read(), (PowerReading{false, true}));
        mock.setOnline(adapter, true);
        QTRY_COMPARE(source.read(), (PowerReading{true, true}));
        // The adapter is online when it goes, so a source that kept the removed device would still
        // report power.
        mock.removeDevice(adapter);
        QTRY_COMPARE(source.read(), (PowerReading{false, true}));

        // UPower going away and coming back.
        bus.stopMocks();
        // Without the service the reading must fall back to nothing known instead of keeping the
        // last values.
        QTRY_COMPARE(source.read(), PowerReading{});
        QVERIFY(bus.startMock("upower", kService, R"({"OnBattery": false, "LidIsPresent": false})"));
        QTRY_COMPARE(source.read(), (PowerReading{true, std::nullopt}));
    }

    void withoutUPowerNothingIsKnownAtOnce()
    {
        Test::PrivateBus bus;
        QVERIFY(bus.isRunning());
        // A generous bound: what matters is not waiting out the bus's 25-second default.
        QElapsedTimer timer;
        timer.start();
        // No service was started on this bus, and the time covers the constructor and both reads,
        // so the second read must not wait long either.
        UPowerSource source(bus.connection(), 500ms);
        QCOMPARE(source.read(), PowerReading{});
        QCOMPARE(source.read(), PowerReading{});
        QCOMPARE_LT(timer.elapsed(), 5000);
    }

    void aFailedFirstReadingIsAskedAgain()
    {
        Test::PrivateBus bus;
        QVERIFY(bus.isRunning());
        // The name is there but answers nothing useful yet, as while UPower starts; no signal follows.
        auto standIn = QDBusConnection::connectToBus(bus.address(), "stand-in");
        QVERIFY(standIn.registerService(kService));
        UPowerSource source(bus.connection(), 300ms, 100ms);
        QSignalSpy answered(&source, &UPowerSource::changed);
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(source.read(), PowerReading{});

        DaemonStandIn daemon;
        QVERIFY(standIn.registerObject(kPath, &daemon, QDBusConnection::ExportAllProperties));
        // Registering the object sends the source no change signal, so this reading can only come
        // from its asking again.
        QTRY_COMPARE(source.read(), (PowerReading{true, true}));
        standIn.unregisterService(kService);
        QDBusConnection::disconnectFromBus("stand-in");
    }

    void hungUPowerIsGivenUpAfterTheCallTimeout()
    {
        Test::PrivateBus bus;
        QVERIFY(bus.isRunning());
        // The name is taken by an object of this very thread, which cannot answer while the read blocks it.
        auto standIn = QDBusConnection::connectToBus(bus.address(), "stand-in");
        QObject object;
        QVERIFY(standIn.registerObject(kPath, &object, QDBusConnection::ExportAllProperties));
        QVERIFY(standIn.registerService(kService));

        QElapsedTimer timer;
        timer.start();
        UPowerSource source(bus.connection(), 300ms);
        QCOMPARE(source.read(), PowerReading{});
        // The upper bound leaves room for a slow machine yet stays far below the bus's default
        // timeout.
        QCOMPARE_LT(timer.elapsed(), 3000);
        // The lower bound shows that the read really waited for the hung service instead of taking
        // it for absent; 250 leaves some slack under the 300 ms timeout.
        QCOMPARE_GE(timer.elapsed(), 250);
        standIn.unregisterService(kService);
        QDBusConnection::disconnectFromBus("stand-in");
    }
};

QTEST_GUILESS_MAIN(TestUPowerSource)
#include "TestUPowerSource.moc"
