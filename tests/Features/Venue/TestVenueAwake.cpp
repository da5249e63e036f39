/*
 * Drives VenueAwake with fake inhibitors and a fake power source, and checks when it takes and
 * drops its holds. A sync passes in whether a venue display is in use and which event shows; the
 * power source decides separately whether the lid is held too. Results are read from the
 * observable hold state, from the inhibitors' records and from the log lines, which must appear
 * once per change of state.
 */
#include "FakeInhibitors.h"
#include "FakePowerSource.h"
#include "Features/Venue/VenueAwake.h"

#include <QTest>

using namespace Zadizo;
using Test::FakeInhibitors;
using Test::FakePowerSource;
using Status = EventWire::Status;
using Hold = VenueAwake::Hold;

Q_DECLARE_METATYPE(std::optional<EventWire::Status>)

namespace {

// The lines logged in the keep-awake category while it lives.
class AwakeLog
{
public:
    // The list is static because a Qt message handler is a plain function without an object. Two
    // of these alive at once would therefore share and clear the same lines.
    AwakeLog() { s_lines.clear(), m_previous = qInstallMessageHandler(record); }
    ~AwakeLog() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && QByteArray(context.category) == "live.zadizo.mac.venue-awake")
            s_lines << message;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Returns an optional so that it can stand beside std::nullopt in the call to sync.
std::optional<EventWire> anEvent(Status status)
{
    EventWire wire;
    wire.id = "e1";
    wire.status = status;
    return wire;
}

const QString held = QStringLiteral("held: the venue stays lit while the event runs");
const QString released = QStringLiteral("released: the computer sleeps on its own timers");

} // namespace

class TestVenueAwake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsWhileAnEventShows_data()
    {
        QTest::addColumn<bool>("projecting");
        QTest::addColumn<std::optional<Status>>("status");
        QTest::addColumn<bool>("holds");
        QTest::newRow("live on a venue display") << true << std::optional(Status::live) << true;
        QTest::newRow("interrupted on a venue display") << true << std::optional(Status::interrupted) << true;
        QTest::newRow("a draft") << true << std::optional(Status::draft) << false;
        QTest::newRow("ended") << true << std::optional(Status::ended) << false;
        QTest::newRow("no event") << true << std::optional<Status>() << false;
        QTest::newRow("no venue display") << false << std::optional(Status::live) << false;
    }
    void holdsWhileAnEventShows()
    {
        QFETCH(bool, projecting);
        QFETCH(std::optional<Status>, status);
        QFETCH(bool, holds);
        FakeInhibitors inhibitors;
        FakePowerSource power;
        // The first value is the one that matters for the lid: with it true a full hold is three
        // inhibitors, with it false two.
        power.reading = {true, false};
        VenueAwake awake(inhibitors, power);
        const AwakeLog log;
        awake.sync(projecting, status ? anEvent(*status) : std::nullopt);
        QCOMPARE(awake.hold.peek(), holds ? Hold::held : Hold::released);
        QCOMPARE(inhibitors.live().size(), holds ? 3 : 0);
        // A sync that leaves the state released logs nothing, so the rows without a hold expect an
        // empty log.
        QCOMPARE(log.lines(), holds ? QStringList{held} : QStringList{});
    }

    void oneHoldOfEachKindUntilReleased()
    {
        FakeInhibitors inhibitors;
        FakePowerSource power;
        power.reading = {true, false};
        VenueAwake awake(inhibitors, power);
        const AwakeLog log;
        awake.sync(true, anEvent(Status::live));
        // Going from live to interrupted keeps the existing hold. If it were taken anew, taken()
        // would list six entries rather than three.
        awake.sync(true, anEvent(Status::interrupted));
        const QString reason = "Zadizo is showing an event on the venue screen";
        QCOMPARE(inhibitors.taken(), (QList<FakeInhibitors::Taken>{{Inhibit::sleepAndIdle, reason},
                                                                   {Inhibit::screenBlank, reason},
                                                                   {Inhibit::lidSwitch, reason}}));
        QCOMPARE(log.lines(), QStringList{held});

        awake.sync(true, anEvent(Status::ended));
        QCOMPARE(awake.hold.peek(), Hold::released);
        QCOMPARE(inhibitors.live(), QList<Inhibit>{});
        // The hold has already gone with the ended event. Releasing and syncing again must not log
        // a second released line.
        awake.release();
        awake.sync(false, anEvent(Status::ended));
        QCOMPARE(log.lines(), (QStringList{held, released}));
    }

    void theLidIsHeldOnlyOnLinePower()
    {
        FakeInhibitors inhibitors;
        FakePowerSource power;
        power.reading = {false, false};
        VenueAwake awake(inhibitors, power);
        power.set({true, false}); // nothing held yet: nothing to change
        // The reading is back off line power before the sync, so the lid must stay free although
        // the last set() reported line power.
        power.reading = {false, false};
        awake.sync(true, anEvent(Status::live));
        QCOMPARE(inhibitors.live(), (QList<Inhibit>{Inhibit::sleepAndIdle, Inhibit::screenBlank}));

        power.set({true, true});
        QCOMPARE(inhibitors.live(),
                 (QList<Inhibit>{Inhibit::sleepAndIdle, Inhibit::screenBlank, Inhibit::lidSwitch}));
        power.set({true, false});
        // taken() also counts holds since dropped. Three means that a second report of line power
        // did not take the lid again; a repeat would make it four.
        QCOMPARE(inhibitors.taken().size(), 3);
        power.set({false, true});
        QCOMPARE(inhibitors.live(), (QList<Inhibit>{Inhibit::sleepAndIdle, Inhibit::screenBlank}));
        // A supply that cannot be read is not taken for line power.
        power.set({std::nullopt, std::nullopt});
        QCOMPARE(inhibitors.live().size(), 2);

        // Once released, a return to line power must not bring the lid hold back by itself.
        awake.release();
        power.set({true, false});
        QCOMPARE(inhibitors.live(), QList<Inhibit>{});
    }

    void goingAwayReleases()
    {
        FakeInhibitors inhibitors;
        FakePowerSource power;
        power.reading = {true, false};
        // Created before the inner scope so that it outlives the VenueAwake and still catches the
        // line logged by its destruction.
        const AwakeLog log;
        {
            VenueAwake awake(inhibitors, power);
            awake.sync(true, anEvent(Status::live));
        }
        QCOMPARE(inhibitors.live(), QList<Inhibit>{});
        QCOMPARE(log.lines(), (QStringList{held, released}));
        power.set({false, false}); // no one listens any more
    }
};

QTEST_GUILESS_MAIN(TestVenueAwake)
#include "TestVenueAwake.moc"
