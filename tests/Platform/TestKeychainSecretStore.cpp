/*
 * Runs the secret store and the token store on top of it against whatever secret service the
 * session offers. Their calls answer through callbacks, so the helpers ending in Now wait on the
 * event loop until an answer arrives. To see what outlives a process, the tests start this same
 * binary again with a switch, and main() then does that one job and prints the result instead of
 * running tests. Parent and child meet through the service name, passed as an argument, and the
 * shared account name.
 */
#include "Platform/System/KeychainSecretStore.h"
#include "PrivateBus.h"
#include "Services/TokenStore.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Zadizo;
using Outcome = SecretStore::Outcome;

namespace {

const QString kAccount = QStringLiteral("session-token");

// A service name of this run's own, so that parallel tests on the same keyring never meet.
QString testService()
{
    // The process id is the parent's. A child must take the name from its arguments, as calling
    // this itself would give a different one.
    return QStringLiteral("live.zadizo.menubar.test-%1").arg(QCoreApplication::applicationPid());
}

// Makes the callback read a blocking one: qWaitFor processes events until the callback has filled
// the optional, for at most 20 seconds. A callback that runs before read() returns works too, as
// the wait then ends at once. A timeout is reported as Failed, so callers have a single outcome to
// compare.
SecretStore::Read readNow(SecretStore& store, const QString& service, const QString& account)
{
    std::optional<SecretStore::Read> result;
    store.read(service, account, [&](SecretStore::Read read) { result = std::move(read); });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
        return {Outcome::Failed, "timed out"};
    return *result;
}

Outcome writeNow(SecretStore& store, const QString& service, const QString& account, const QByteArray& data)
{
    std::optional<Outcome> result;
    store.write(service, account, data, [&](Outcome outcome) { result = outcome; });
    return QTest::qWaitFor([&] { return result.has_value(); }, 20000) ? *result : Outcome::Failed;
}

Outcome removeNow(SecretStore& store, const QString& service, const QString& account)
{
    std::optional<Outcome> result;
    store.remove(service, account, [&](Outcome outcome) { result = outcome; });
    return QTest::qWaitFor([&] { return result.has_value(); }, 20000) ? *result : Outcome::Failed;
}

// False means the store did not settle within 20 seconds. Tests call this after save() or clear()
// and before they look from another process, which could otherwise run ahead of the write.
bool settleNow(const TokenStore& store)
{
    bool settled = false;
    store.whenSettled([&] { settled = true; });
    return QTest::qWaitFor([&] { return settled; }, 20000);
}

const char* outcomeName(Outcome outcome)
{
    // No default case, so a compiler can warn when an enumerator is added; the return after the
    // switch covers values outside the enum.
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::NotFound:
        return "not-found";
    case Outcome::Failed:
        return "failed";
    }
    return "?";
}

// Runs this binary with arguments as a fresh process; its standard output, or nothing if it failed.
std::optional<QByteArray>
runChild(const QStringList& args,
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
    // The child's error output goes straight to this process's own, where it helps to explain a
    // failure, and stays out of the standard output that tests compare byte for byte.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    // waitForFinished() is also false when the child could not be started. The exit status is
    // checked before the exit code because the code means nothing after a crash.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    return child.readAllStandardOutput();
}

// What a new process of the application would find: "token:<hex>" or "absent".
int childLoad(const QString& service)
{
    const TokenStore store(service, kAccount, std::make_shared<KeychainSecretStore>());
    // Exit code 1 makes runChild() return nothing, so a store that never settles is not mistaken
    // for an absent token.
    if (!settleNow(store))
        return 1;
    const auto token = store.load();
    // Hex keeps the answer on one ASCII line whatever characters the token holds. The prefix keeps
    // a token without characters, printed as "token:", apart from "absent".
    std::fputs(token ? ("token:" + token->toUtf8().toHex() + "\n").constData() : "absent\n", stdout);
    return 0;
}

// Each call's outcome, on whatever secret service the environment offers.
int childRoundTrip(const QString& service)
{
    KeychainSecretStore store;
    // The three calls run regardless of each other's outcome, so one line shows how each of them
    // fares.
    const Outcome written = writeNow(store, service, kAccount, "secret-token");
    const SecretStore::Read read = readNow(store, service, kAccount);
    const Outcome removed = removeNow(store, service, kAccount);
    std::printf("write:%s read:%s remove:%s\n", outcomeName(written), outcomeName(read.outcome),
                outcomeName(removed));
    return 0;
}

} // namespace

class TestKeychainSecretStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this after each test function and each data row, so a failed test leaves no item
    // for the next. Outcomes are ignored, as often there is nothing to remove.
    void cleanup()
    {
        KeychainSecretStore store;
        removeNow(store, testService(), kAccount);
        removeNow(store, testService(), "other-account");
    }

    void keepsBytesExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("eyJhbGciOi.tok_en-\xc3\xa9");
        QTest::newRow("zero bytes") << QByteArray("");
        QTest::newRow("not UTF-8") << QByteArray("ab\xff\xfe\x80");
        // The length is given because the constructor would otherwise stop at the NUL and keep
        // only "a".
        QTest::newRow("NUL inside") << QByteArray("a\0b", 3);
    }
    void keepsBytesExactly()
    {
        QFETCH(QByteArray, bytes);
        KeychainSecretStore store;
        QCOMPARE(writeNow(store, testService(), kAccount, bytes), Outcome::Done);
        const auto read = readNow(store, testService(), kAccount);
        QCOMPARE(read.outcome, Outcome::Done);
        QCOMPARE(read.data, bytes);
    }

    void missingItemIsNotFound()
    {
        KeychainSecretStore store;
        QCOMPARE(readNow(store, testService(), kAccount).outcome, Outcome::NotFound);
        removeNow(store, testService(), kAccount); // harmless: its outcome is not the point
        QCOMPARE(readNow(store, testService(), kAccount).outcome, Outcome::NotFound);
    }

    void tokenOutlivesTheProcess()
    {
        const TokenStore store(testService(), kAccount, std::make_shared<KeychainSecretStore>());
        QVERIFY(settleNow(store));
        QCOMPARE(store.load(), std::nullopt);
        QCOMPARE(runChild({"--load", testService()}), std::optional<QByteArray>("absent\n"));

        // Two saves with no wait between them: the later one must win, whatever the first is still
        // doing. The child then prints 746f6b2dc3a9, the UTF-8 bytes of the second token in hex.
        store.save("first");
        store.save("tok-\u00e9");
        QVERIFY(settleNow(store));
        QCOMPARE(runChild({"--load", testService()}),
                 std::optional<QByteArray>("token:" + QByteArray("tok-\xc3\xa9").toHex() + "\n"));

        store.save("");
        QVERIFY(settleNow(store));
        QCOMPARE(runChild({"--load", testService()}), std::optional<QByteArray>("token:\n"));

        store.clear();
        QVERIFY(settleNow(store));
        QCOMPARE(runChild({"--load", testService()}), std::optional<QByteArray>("absent\n"));
    }

    void bytesThatAreNotUtf8LoadAsAbsent()
    {
        KeychainSecretStore secrets;
        // Written through the secret store directly, because a token is text and these bytes are
        // not: 0xff never occurs in UTF-8. The item exists, yet loading has to treat it as no
        // token.
        QCOMPARE(writeNow(secrets, testService(), kAccount, "ab\xff\xfe"), Outcome::Done);
        QCOMPARE(runChild({"--load", testService()}), std::optional<QByteArray>("absent\n"));
    }

    void anotherAccountIsLeftAlone()
    {
        KeychainSecretStore secrets;
        // Same service, different account. The token store must neither load this item as its own
        // nor touch it when it saves and clears.
        QCOMPARE(writeNow(secrets, testService(), "other-account", "theirs"), Outcome::Done);
        const TokenStore store(testService(), kAccount, std::make_shared<KeychainSecretStore>());
        QVERIFY(settleNow(store));
        QCOMPARE(store.load(), std::nullopt);
        store.save("mine");
        QVERIFY(settleNow(store));
        store.clear();
        QVERIFY(settleNow(store));
        const auto theirs = readNow(secrets, testService(), "other-account");
        QCOMPARE(theirs.outcome, Outcome::Done);
        QCOMPARE(theirs.data, QByteArray("theirs"));
    }

    void withoutSecretServiceNothingIsStored_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::newRow("secret service expected") << QString();
        // On this desktop the keychain library asks the wallet, where a plaintext fallback would step in.
        QTest::newRow("wallet expected") << QStringLiteral("KDE"); // with session version 4
    }
    void withoutSecretServiceNothingIsStored()
    {
        QFETCH(QString, desktop);
        // A session bus with nothing on it, and a home of its own to see that no file appears instead.
        Test::PrivateBus bus;
        QVERIFY(bus.isRunning());
        QTemporaryDir home;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        // The usual places for a fallback file all point into one temporary directory, so the
        // search at the end needs to look only there.
        for (const char* name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.insert(name, home.path());
        environment.insert("XDG_RUNTIME_DIR", home.path());
        // The first row keeps the desktop variables this process was started with; the second
        // overrides them to steer the library's choice of backend.
        if (!desktop.isEmpty()) {
            environment.insert("XDG_CURRENT_DESKTOP", desktop);
            environment.insert("KDE_SESSION_VERSION", "4");
        }
        // Failed rather than not-found: a missing service must stay distinguishable from a missing
        // item, for reading and removing as well.
        QCOMPARE(runChild({"--round-trip", testService()}, environment),
                 std::optional<QByteArray>("write:failed read:failed remove:failed\n"));
        // The token store still settles when its backend fails; otherwise the child would exit
        // with 1 and there would be no output to compare.
        QCOMPARE(runChild({"--load", testService()}, environment), std::optional<QByteArray>("absent\n"));

        // Hidden adds dot files, and System adds sockets, pipes and dangling links, which a plain
        // file search would pass over.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        QStringList written;
        while (files.hasNext())
            written << files.next();
        // Comparing lists rather than a count makes a failure print the path of a file that should
        // not be there.
        QCOMPARE(written, QStringList());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Three arguments are the program, the switch and the service name. Any other command line
    // goes to QTest, which parses its own options. The application object comes first because the
    // child jobs need its event loop.
    if (args.size() == 3 && args[1] == "--load")
        return childLoad(args[2]);
    if (args.size() == 3 && args[1] == "--round-trip")
        return childRoundTrip(args[2]);
    TestKeychainSecretStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestKeychainSecretStore.moc"
