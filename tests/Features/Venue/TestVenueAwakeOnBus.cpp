/*
 * Runs VenueAwake with the real D-Bus inhibitors against mock services on a private bus, and reads
 * back from the mocks what is held there. Requests and answers cross the bus, so most results are
 * polled for rather than compared at once. The kill test starts this same executable again with
 * --hold and the bus address; main sends that run to holdUntilKilled instead of the tests. Taking
 * and losing line power is played through the UPower mock or a fake source.
 */
#include "FakePowerSource.h"
#include "Features/Venue/VenueAwake.h"
#include "InhibitorMocks.h"
#include "Platform/System/DBusInhibitors.h"
#include "Platform/System/UPowerSource.h"
#include "PrivateBus.h"

#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace Zadizo;

namespace {

const QString logindName = QStringLiteral("org.freedesktop.login1");
const QString screenSaverName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString upowerName = QStringLiteral("org.freedesktop.UPower");

// What logind holds: "what who why mode" per inhibitor.
QStringList logindHolds(const QDBusConnection& bus)
{
    QStringList holds;
    for (const Test::LogindInhibitor& i : Test::logindInhibitors(bus))
        holds << QStringList{i.what, i.who, i.why, i.mode}.join(' ');
    // Sorted so that comparisons don't depend on the order in which logind lists its inhibitors:
    // the lid hold, starting with "handle", comes before the one starting with "sleep".
    std::sort(holds.begin(), holds.end());
    return holds;
}

// What the screen saver holds: "application reason" per inhibition.
QStringList screenSaverHolds(const QDBusConnection& bus)
{
    QStringList holds;
    for (const Test::ScreenSaverInhibition& i : Test::screenSaverInhibitions(bus))
        holds << i.application + ' ' + i.reason;
    return holds;
}

void setOnBattery(const QDBusConnection& bus, bool onBattery)
{
    // The Set call of the standard properties interface takes its value as a variant, hence the
    // QDBusVariant around the bool.
    Test::busCall(bus, upowerName, "/org/freedesktop/UPower", "org.freedesktop.DBus.Properties", "Set",
                  {upowerName, "OnBattery", QVariant::fromValue(QDBusVariant(onBattery))});
}

EventWire liveEvent()
{
    EventWire event;
    event.id = "e1";
    event.status = EventWire::Status::live;
    return event;
}

const QString reason = QStringLiteral("Zadizo is showing an event on the venue screen");
// Built from reason above, which must stay defined first: globals in one file are initialised in
// the order they are written.
const QString sleepHold = "sleep:idle Zadizo " + reason + " block";
const QString lidHold = "handle-lid-switch Zadizo " + reason + " block";
const QString screenHold = "Zadizo " + reason;

// The whole keep-awake on one bus: logind, the screen saver and UPower, starting on battery.
struct Mocks
{
    Test::PrivateBus bus;
    bool start()
    {
        // Stops at the first part that fails to start, so callers need to check only this one
        // result before they use the bus.
        return bus.isRunning() && bus.startMock("logind", logindName) &&
               bus.startMock(ZADIZO_SCREENSAVER_MOCK, screenSaverName) &&
               bus.startMock("upower", upowerName, R"({"OnBattery": true, "LidIsPresent": true})");
    }
};

// Holds keep-awake on the bus at the address given until killed.
int holdUntilKilled(const QString& address)
{
    auto bus = QDBusConnection::connectToBus(address, "holder");
    UPowerSource power(bus);
    DBusInhibitors inhibitors(bus, bus);
    VenueAwake awake(inhibitors, power);
    awake.sync(true, liveEvent());
    // Keeps the process and its connection alive with the holds in place. The parent ends it with
    // a kill, so no destructor here gets to release anything.
    return QCoreApplication::exec();
}

} // namespace

class TestVenueAwakeOnBus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsThePowerSupply()
    {
        Mocks mocks;
        QVERIFY(mocks.start());
        const QDBusConnection bus = mocks.bus.connection();
        UPowerSource power(bus);
        DBusInhibitors inhibitors(bus, bus);
        VenueAwake awake(inhibitors, power);

        // On battery a closed lid still puts the computer to sleep.
        awake.sync(true, liveEvent());
        // Only the sleep hold is expected, because the UPower mock starts with OnBattery true.
        QTRY_COMPARE(logindHolds(bus), QStringList{sleepHold});
        QTRY_COMPARE(screenSaverHolds(bus), QStringList{screenHold});

        setOnBattery(bus, false);
        QTRY_COMPARE(logindHolds(bus), (QStringList{lidHold, sleepHold}));
        setOnBattery(bus, true);
        QTRY_COMPARE(logindHolds(bus), QStringList{sleepHold});
        // A second time on line power shows that the lid hold can be taken again after it was
        // dropped, not just once.
        setOnBattery(bus, false);
        QTRY_COMPARE(logindHolds(bus), (QStringList{lidHold, sleepHold}));
        QCOMPARE(screenSaverHolds(bus), QStringList{screenHold});

        awake.release();
        QTRY_COMPARE(logindHolds(bus), QStringList{});
        QTRY_COMPARE(screenSaverHolds(bus), QStringList{});
    }

    void aHoldDroppedBeforeTheAnswerIsReleasedWhenItComes()
    {
        Mocks mocks;
        QVERIFY(mocks.start());
        const QDBusConnection bus = mocks.bus.connection();
        Test::FakePowerSource power;
        power.reading = {true, false};
        DBusInhibitors inhibitors(bus, bus);
        VenueAwake awake(inhibitors, power);
        // The event loop does not run between these three calls, so the answers to the first
        // requests are not handled before the release. Those holds must be given up when the
        // answers arrive, while the ones from the last sync stay.
        awake.sync(true, liveEvent());
        awake.release();
        awake.sync(true, liveEvent());
        QTRY_COMPARE(logindHolds(bus), (QStringList{lidHold, sleepHold}));
        QTRY_COMPARE(screenSaverHolds(bus), QStringList{screenHold});
        // Leaves time for late answers. A hold left over from the first sync would show as a
        // duplicate entry and break the exact comparisons below.
        QTest::qWait(200);
        QCOMPARE(logindHolds(bus), (QStringList{lidHold, sleepHold}));
        QCOMPARE(screenSaverHolds(bus), QStringList{screenHold});
    }

    void aKilledProcessHoldsNothing()
    {
        Mocks mocks;
        QVERIFY(mocks.start());
        const QDBusConnection bus = mocks.bus.connection();
        // Off battery before the child starts, so that its lid hold is covered as well.
        setOnBattery(bus, false);
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedChannels);
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", mocks.bus.address()});
        QVERIFY(holder.waitForStarted());
        // The longer timeout allows for a whole process to start and connect before it takes its
        // holds.
        QTRY_COMPARE_WITH_TIMEOUT(logindHolds(bus), (QStringList{lidHold, sleepHold}), 15000);
        QTRY_COMPARE(screenSaverHolds(bus), QStringList{screenHold});

        // A kill gives the child no chance to clean up, so the holds can go only because its
        // connection to the bus has ended.
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QTRY_COMPARE(logindHolds(bus), QStringList{});
        QTRY_COMPARE(screenSaverHolds(bus), QStringList{});
    }

    void missingServicesAreOneWarningEach()
    {
        Test::PrivateBus bus; // nothing on it
        QVERIFY(bus.isRunning());
        // Static because the handler below must be a lambda without captures to convert to a
        // function pointer.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                if (type == QtWarningMsg && QByteArray(context.category) == "live.zadizo.mac.venue-awake")
                    warnings << message;
            });
        {
            // This scope ends before the previous handler returns, so a warning raised while the
            // objects are destroyed would still be counted.
            Test::FakePowerSource power;
            power.reading = {true, false};
            DBusInhibitors inhibitors(bus.connection(), bus.connection());
            VenueAwake awake(inhibitors, power);
            awake.sync(true, liveEvent());
            // The state tells what VenueAwake wants held, not what the services granted: it is
            // held although nobody answers.
            QCOMPARE(awake.hold.peek(), VenueAwake::Hold::held);
            QTRY_COMPARE(warnings.size(), 2);
            // Dropping and retaking the lid, then everything, sends new requests to the absent
            // services. The count must stay at two after the wait.
            power.set({false, false});
            power.set({true, false});
            awake.release();
            awake.sync(true, liveEvent());
            QTest::qWait(300);
            QCOMPARE(awake.hold.peek(), VenueAwake::Hold::held);
        }
        qInstallMessageHandler(previous);
        QCOMPARE(warnings.size(), 2);
        // The two services fail independently, so either warning may come first.
        QVERIFY2(warnings[0].startsWith("logind did not answer") ||
                     warnings[1].startsWith("logind did not answer"),
                 qPrintable(warnings.join('\n')));
        QVERIFY2(warnings[0].startsWith("The screen saver did not answer") ||
                     warnings[1].startsWith("The screen saver did not answer"),
                 qPrintable(warnings.join('\n')));
    }
};

// Written out instead of using a QTest macro, because the --hold run must be caught before QTest
// parses the arguments. The size of three counts the program name, the flag and the address.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "--hold")
        return holdUntilKilled(args[2]);
    TestVenueAwakeOnBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestVenueAwakeOnBus.moc"
