/*
 * Runs the one-start-per-user rule and the termination notices against real processes. The test
 * binary starts itself again: with --second or --hold, main only claims the channel at the given
 * path and returns the resulting role as its exit code; otherwise it runs the tests. The parent
 * learns what the other process saw from that exit code and from the word a holding child prints.
 */
#include "App/ReopenChannel.h"
#include "App/TerminationSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace Zadizo;

namespace {

// A second start of the program in a process of its own, as the desktop would start it.
int runSecondStart(const char* path, bool hold)
{
    ReopenChannel channel{QString::fromLocal8Bit(path)};
    const ReopenChannel::Role role = channel.claim();
    if (hold && role == ReopenChannel::Role::first) {
        std::puts("holding");
        // Standard output to a pipe is buffered, so without the flush the word would not reach the
        // parent during the wait. It is printed after the claim, so reading it proves the channel
        // is held.
        std::fflush(stdout);
        QTest::qWait(60000);
    }
    return int(role);
}

} // namespace

// What the program does as a process among others: one start per user, and the system's request to end.
class TestAppProcess : public QObject
{
    Q_OBJECT

    QString start(const QStringList& arguments, QProcess& process) const
    {
        process.start(QCoreApplication::applicationFilePath(), arguments);
        // An empty string means started; comparing against it makes a failure print the process
        // error.
        return process.waitForStarted() ? QString() : process.errorString();
    }

private Q_SLOTS:
    void aSecondStartHandsOverToTheFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("reopen");
        ReopenChannel first(path);
        QCOMPARE(first.claim(), ReopenChannel::Role::first);
        QSignalSpy reopened(&first, &ReopenChannel::reopened);

        // The second round shows that the first start goes on listening after a hand-over, with
        // one signal for each start.
        for (int round = 1; round <= 2; ++round) {
            QProcess second;
            QCOMPARE(start({"--second", path}, second), QString());
            // Polling keeps this process's event loop running, so first can react while the child
            // is up; waitForFinished would block it.
            QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
            QCOMPARE(second.exitCode(), int(ReopenChannel::Role::handedOver));
            QCOMPARE(reopened.size(), round);
        }
    }

    void aStartWhoseHolderDiedIsTheFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("reopen");
        QProcess holder;
        QCOMPARE(start({"--hold", path}, holder), QString());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("holding"), 10000);
        ::kill(pid_t(holder.processId()), SIGKILL);
        // The kill only sends the signal. The holder must be gone before the next claim, or that
        // claim could still meet a living one.
        QVERIFY(holder.waitForFinished());

        // Its lock and socket are left behind; neither keeps a new start out.
        ReopenChannel next(path);
        QCOMPARE(next.claim(), ReopenChannel::Role::first);
        QSignalSpy reopened(&next, &ReopenChannel::reopened);
        QProcess second;
        QCOMPARE(start({"--second", path}, second), QString());
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(reopened.size(), 1);
        QCOMPARE(second.exitCode(), int(ReopenChannel::Role::handedOver));
    }

    void terminationSignalsArriveOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationSignalsArriveOnTheEventLoop()
    {
        QFETCH(int, signal);
        TerminationSignals notices;
        QSignalSpy received(&notices, &TerminationSignals::received);
        ::raise(signal);
        // Not from inside the handler: only once the loop runs.
        QCOMPARE(received.size(), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signal);
    }
};

int main(int argc, char** argv)
{
    // Handled before QTest::qExec, which parses the arguments itself.
    if (argc == 3 && (std::strcmp(argv[1], "--second") == 0 || std::strcmp(argv[1], "--hold") == 0)) {
        QCoreApplication application(argc, argv);
        return runSecondStart(argv[2], std::strcmp(argv[1], "--hold") == 0);
    }
    QCoreApplication application(argc, argv);
    TestAppProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestAppProcess.moc"
