/*
 * Checks that TokenStore keeps a token in memory and mirrors it to one item of a secret store,
 * here a fake that records its calls and can be paused or made to fail. Building a store starts a
 * read; saves and clears change the remembered value at once and queue their work on the item.
 * Tests therefore call settle() before judging the item or the outcome of a write. Copies of a
 * store share the same state.
 */
#include "FakeSecretStore.h"
#include "Services/TokenStore.h"
#include "TestClock.h"

#include <QTest>

using namespace Zadizo;
using Zadizo::Test::FakeSecretStore;

namespace {

const QString kService = QStringLiteral("live.zadizo.menubar");
const QString kAccount = QStringLiteral("session-token");
// Built from the two strings above, so it must stay below them: globals in one source file are
// initialized from top to bottom.
const FakeSecretStore::Key kItem(kService, kAccount);

// Lets the queued work run and demands that the store reports itself settled by then. A failed
// check marks the test as failed but returns from this helper alone.
void settle(const TokenStore& store)
{
    bool settled = false;
    store.whenSettled([&] { settled = true; });
    Test::TestClock::settle();
    QVERIFY(settled);
}

} // namespace

class TestTokenStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheItemOnceAtStart_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<std::optional<QString>>("expected");

        QTest::newRow("no item") << false << QByteArray() << false << std::optional<QString>();
        // The bytes c3 a9 are the UTF-8 form of é.
        QTest::newRow("token") << true << QByteArray("tok-\xc3\xa9") << false
                               << std::optional(QStringLiteral("tok-é"));
        // An item that exists but is empty gives an empty token, which differs from having none.
        QTest::newRow("zero bytes") << true << QByteArray("") << false << std::optional(QString(""));
        // The bytes ff and fe occur in no valid UTF-8 text; the row below ends after the first
        // byte of a two-byte character. Both count as no token and are not repaired.
        QTest::newRow("not UTF-8") << true << QByteArray("ab\xff\xfe") << false << std::optional<QString>();
        QTest::newRow("truncated UTF-8") << true << QByteArray("ab\xc3") << false << std::optional<QString>();
        QTest::newRow("no secret service") << true << QByteArray("tok") << true << std::optional<QString>();
    }
    void readsTheItemOnceAtStart()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unavailable);
        QFETCH(std::optional<QString>, expected);

        auto secrets = std::make_shared<FakeSecretStore>();
        if (present)
            secrets->items.insert(kItem, bytes);
        secrets->unavailable = unavailable;

        TokenStore store(kService, kAccount, secrets);
        // The read has not been answered yet, so there is nothing to load, whatever the item
        // holds.
        QVERIFY(!store.isLoaded());
        QCOMPARE(store.load(), std::nullopt);
        settle(store);
        QVERIFY(store.isLoaded());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(store.load(), expected);
        // Three loads later there is still a single read: load() answers from memory.
        QCOMPARE(secrets->calls, QStringList{"read"});
    }

    void changesShowAtOnceAndReachTheItemInOrder()
    {
        auto secrets = std::make_shared<FakeSecretStore>();
        secrets->items.insert(kItem, "old");
        // Paused before the store is built, so that its first read stays unanswered during the
        // changes below.
        secrets->pause();
        TokenStore store(kService, kAccount, secrets);
        // Changes made through either object must show in the other, and a const store can still
        // save.
        const TokenStore copy = store;

        store.save("a");
        QCOMPARE(copy.load(), std::optional(QStringLiteral("a")));
        copy.save("b");
        store.clear();
        QCOMPARE(copy.load(), std::nullopt);
        copy.save("c");
        QCOMPARE(store.load(), std::optional(QStringLiteral("c")));

        // One call at a time: only the first read has gone out while it is unanswered.
        QCOMPARE(secrets->calls, QStringList{"read"});
        secrets->resume();
        settle(store);

        // The first read answered "old" late: it does not undo the changes made meanwhile.
        QCOMPARE(store.load(), std::optional(QStringLiteral("c")));
        QCOMPARE(secrets->items.value(kItem), QByteArray("c"));
        // A save is a remove followed by a write, and a clear is one remove. After the read come
        // two calls for "a", two for "b", one for the clear and two for "c", eight in all.
        QCOMPARE(secrets->calls,
                 (QStringList{"read", "remove", "write", "remove", "write", "remove", "remove", "write"}));
        QVERIFY(store == copy);
    }

    void clearRemovesTheItem()
    {
        auto secrets = std::make_shared<FakeSecretStore>();
        secrets->items.insert(kItem, "tok");
        TokenStore store(kService, kAccount, secrets);
        settle(store);
        store.clear();
        // Clearing again, with the item already on its way out, must change nothing.
        store.clear();
        settle(store);
        QCOMPARE(store.load(), std::nullopt);
        QVERIFY(!secrets->items.contains(kItem));
    }

    void anotherAccountIsLeftAlone()
    {
        auto secrets = std::make_shared<FakeSecretStore>();
        // Same service but another account: the item is found by the pair, not by the service
        // alone.
        const FakeSecretStore::Key other(kService, QStringLiteral("other-account"));
        secrets->items.insert(other, "theirs");
        TokenStore store(kService, kAccount, secrets);
        settle(store);
        QCOMPARE(store.load(), std::nullopt);
        store.save("mine");
        store.clear();
        settle(store);
        QCOMPARE(secrets->items, (QMap<FakeSecretStore::Key, QByteArray>{{other, "theirs"}}));
    }

    void failedWriteLeavesNoToken()
    {
        auto secrets = std::make_shared<FakeSecretStore>();
        secrets->items.insert(kItem, "old");
        secrets->writesFail = true;
        TokenStore store(kService, kAccount, secrets);
        settle(store);
        // The save removes "old" before it writes, so when the write fails neither token is left,
        // in memory or in the store.
        store.save("new");
        settle(store);
        QCOMPARE(store.load(), std::nullopt);
        QVERIFY(!secrets->items.contains(kItem));
    }

    void theLastQueuedSaveDecidesWhatIsRemembered_data()
    {
        QTest::addColumn<QList<bool>>("writesFail");
        QTest::addColumn<std::optional<QString>>("remembered");
        // The second save removes whatever the first one wrote. If its own write then fails,
        // nothing remains, and memory does not fall back to "first".
        QTest::newRow("the first fails")
            << QList<bool>{true, false} << std::optional(QStringLiteral("second"));
        QTest::newRow("the second fails") << QList<bool>{false, true} << std::optional<QString>();
    }
    void theLastQueuedSaveDecidesWhatIsRemembered()
    {
        QFETCH(QList<bool>, writesFail);
        QFETCH(std::optional<QString>, remembered);
        auto secrets = std::make_shared<FakeSecretStore>();
        TokenStore store(kService, kAccount, secrets);
        settle(store);
        // Holds one outcome per write, in the order of the two saves below.
        secrets->nextWritesFail = writesFail;
        store.save("first");
        store.save("second");
        // Judged once both writes have answered, as the next launch would find it.
        settle(store);
        QCOMPARE(store.load(), remembered);
        // Memory and item must agree, or a restart would bring back a different token.
        QCOMPARE(secrets->items.contains(kItem), remembered.has_value());
        if (remembered)
            QCOMPARE(secrets->items.value(kItem), remembered->toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestTokenStore)
#include "TestTokenStore.moc"
