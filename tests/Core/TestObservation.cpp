/*
 * Checks when assigning a tracked field gives a notice, and how a binding folds many notices into
 * one later run. Reads made inside a scope subscribe it, and the next changing assignment calls
 * its closure in the writer's own call. Bindings answer on a later turn instead, so those tests
 * write first, check that nothing has happened yet, and call settle() before they look at the
 * result.
 */
#include "Core/Binding.h"
#include "Core/MainQueue.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "Core/TrackingScope.h"
#include "TestClock.h"

#include <QTest>

#include <functional>
#include <optional>
#include <vector>

using namespace Zadizo;

namespace {

struct Record
{
    QString name;
    int seats = 0;
    friend bool operator==(const Record&, const Record&) = default;
};

struct Connection
{
    int id = 0;
};

// Counts the notices a field gives while the given assignment runs.
template<class Field, class Value> int noticesFor(Field& field, Value value)
{
    int notices = 0;
    TrackingScope scope([&] { ++notices; });
    // The call operator inside read() is what subscribes the scope. Without this read the count
    // would stay 0 whatever is assigned.
    scope.read([&] { (void)field(); });
    field = std::move(value);
    return notices;
}

} // namespace

class TestObservation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setterRule();
    void neverEqualFieldNotifiesEveryTime();
    void taskHandlesCompareByIdentity();
    void scopeFiresOnceBeforeTheStore();
    void scopeIgnoresFieldsItDidNotRead();
    void burstMakesOneBindingUpdate();
    void bindingRearmsAfterUpdate();
};

// An assignment is silent when the new value equals the old one and gives one notice when it
// differs. noticesFor also leaves its value in the field, so each check starts from what the one
// before stored: number goes 3, 3, 4.
void TestObservation::setterRule()
{
    Tracked<int> number{3};
    QCOMPARE(noticesFor(number, 3), 0);
    QCOMPARE(noticesFor(number, 4), 1);

    Tracked<Record> record{Record{QStringLiteral("Ada"), 2}};
    QCOMPARE(noticesFor(record, Record{QStringLiteral("Ada"), 2}), 0);
    QCOMPARE(noticesFor(record, Record{QStringLiteral("Ada"), 3}), 1);

    Tracked<std::vector<int>> list{std::vector<int>{1, 2, 3}};
    QCOMPARE(noticesFor(list, std::vector<int>{1, 2, 3}), 0);
    QCOMPARE(noticesFor(list, std::vector<int>{3, 2, 1}), 1); // same elements, new order
    QCOMPARE(noticesFor(list, std::vector<int>{3, 2}), 1);

    Tracked<std::optional<Record>> optional;
    QCOMPARE(noticesFor(optional, std::optional<Record>()), 0); // absent to absent
    // Absent to present counts as a change even though the Record holds only its defaults. The
    // next check then compares two present, equal records and stays silent.
    QCOMPARE(noticesFor(optional, std::optional<Record>(Record{})), 1);
    QCOMPARE(noticesFor(optional, std::optional<Record>(Record{})), 0);
    QCOMPARE(noticesFor(optional, std::optional<Record>()), 1);

    // An equal value is still stored: a later read sees the assigned object.
    record = Record{QStringLiteral("Ada"), 3};
    QCOMPARE(record.peek().seats, 3);
}

void TestObservation::neverEqualFieldNotifiesEveryTime()
{
    // Both assignments carry id 1, yet with no way to compare them the field has to treat each as
    // a change.
    Tracked<Connection> connection; // no operator==
    QCOMPARE(noticesFor(connection, Connection{1}), 1);
    QCOMPARE(noticesFor(connection, Connection{1}), 1);

    // Two std::function objects cannot be compared with each other, so even empty to empty gives a
    // notice.
    Tracked<std::function<void()>> callback;
    QCOMPARE(noticesFor(callback, std::function<void()>()), 1);

    // A shared_ptr does have operator==, so it is the AlwaysNotify argument that makes storing the
    // same pointer give a notice.
    Tracked<std::shared_ptr<Connection>, AlwaysNotify> shared{std::make_shared<Connection>()};
    const auto same = shared.peek();
    QCOMPARE(noticesFor(shared, same), 1);
}

void TestObservation::taskHandlesCompareByIdentity()
{
    auto a = spawn([]() -> Task<> { co_return; });
    auto b = spawn([]() -> Task<> { co_return; });
    // The two tasks have identical bodies, so only the identity of the task can tell the handles
    // apart.
    Tracked<TaskHandle> handle{a};
    QCOMPARE(noticesFor(handle, a), 0);
    QCOMPARE(noticesFor(handle, b), 1);
    // spawn() only queues a task, so this turn lets both run before the test ends.
    Test::TestClock::settle();
}

void TestObservation::scopeFiresOnceBeforeTheStore()
{
    Tracked<int> first{1};
    Tracked<int> second{1};
    std::vector<int> seenAtNotice;
    TrackingScope scope([&] { seenAtNotice.push_back(first.peek()); });
    scope.read([&] { return first() + second(); });

    // This write spends the scope while first still holds 1. The two writes after it find it
    // already fired, so the list keeps a single entry.
    first = 2;
    second = 5;
    first = 3;
    QCOMPARE(seenAtNotice, std::vector<int>{1}); // old value: the notice comes before the store
    QVERIFY(scope.fired());
}

void TestObservation::scopeIgnoresFieldsItDidNotRead()
{
    Tracked<int> read{1};
    Tracked<int> unread{1};
    int notices = 0;
    TrackingScope scope([&] { ++notices; });
    scope.read([&] {
        (void)read();
        (void)unread.peek();
    });
    unread = 2;
    QCOMPARE(notices, 0);

    {
        // This scope does subscribe to unread but ends with the block. Its closure must be
        // unreachable by the time of the write below.
        TrackingScope gone([&] { ++notices; });
        gone.read([&] { (void)unread(); });
    }
    unread = 3; // a destroyed scope never fires
    QCOMPARE(notices, 0);
}

void TestObservation::burstMakesOneBindingUpdate()
{
    Tracked<int> a{0};
    Tracked<QString> b;
    std::vector<QString> applied;
    // Given one closure, the binding runs it at once, and the fields read in that run are the ones
    // it follows.
    Binding binding([&] { applied.push_back(QString::number(a()) + b()); });
    QCOMPARE(applied.size(), 1u); // the first run arms it

    for (int i = 1; i <= 50; ++i) {
        a = i;
        b = QString(i % 2 ? QStringLiteral("x") : QStringLiteral("y"));
    }
    QCOMPARE(applied.size(), 1u); // nothing before the next turn
    Test::TestClock::settle();
    QCOMPARE(applied.size(), 2u);
    // Only the last values are seen: i ends at 50, which is even, so b is "y". The 49 earlier
    // pairs never reach the closure.
    QCOMPARE(applied.back(), QStringLiteral("50y"));
    // updates() leaves out the arming run, hence 1 here against two entries in applied.
    QCOMPARE(binding.updates(), 1);
}

void TestObservation::bindingRearmsAfterUpdate()
{
    Tracked<bool> signedIn{false};
    Tracked<int> unrelated{0};
    int starts = 0;
    bool lastSeen = false;
    // With two closures the first only reads, to choose the fields followed, and the second acts
    // on a change. Sync::Later keeps the second from running at construction.
    Binding binding([&] { (void)signedIn(); },
                    [&] {
                        ++starts;
                        // By this later turn the store is done, so peek() gives the new value,
                        // unlike in a scope's notice.
                        lastSeen = signedIn.peek();
                    },
                    Binding::Sync::Later);
    QCOMPARE(starts, 0);

    signedIn = true;
    Test::TestClock::settle();
    QCOMPARE(starts, 1);
    QVERIFY(lastSeen);

    unrelated = 4;
    signedIn = true; // equal: silent
    Test::TestClock::settle();
    QCOMPARE(starts, 1);

    // A second change is needed to show that the binding subscribed again after its first update.
    signedIn = false;
    Test::TestClock::settle();
    QCOMPARE(starts, 2);
    QVERIFY(!lastSeen);
}

QTEST_GUILESS_MAIN(TestObservation)
#include "TestObservation.moc"
