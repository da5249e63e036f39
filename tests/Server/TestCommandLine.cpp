/*
 * Checks the program's commands by their exit status, from a table of argument lists and standard
 * input run by one test function. The rows share one database and run in table order, so later
 * rows build on the host that the first one adds. A separate test prepares a SQLite file with a
 * higher schema number, runs the program on it and then reads the file again to see that it was
 * refused and not migrated.
 */
#include "ServerProcess.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Zadizo::Test::ServerProcess;

// The program's own commands, as an operator runs them.
class TestCommandLine : public QObject
{
    Q_OBJECT

    ServerProcess m_server; // one database for the whole table, in row order

private Q_SLOTS:
    // Status 0 means done, 1 means a well-formed command that the stored data rules out (address
    // taken, host unknown), and 2 means input that is refused for its own sake.
    void commandsAnswerWithTheirExitStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::newRow("add") << QStringList{"host", "add", "ann@example.org", "Ann"}
                             << QByteArray("long enough\n") << 0;
        QTest::newRow("add again, other case")
            << QStringList{"host", "add", "ANN@example.org", "Ann"} << QByteArray("long enough\n") << 1;
        QTest::newRow("short password")
            << QStringList{"host", "add", "bob@example.org", "Bob"} << QByteArray("short\n") << 2;
        QTest::newRow("no password") << QStringList{"host", "add", "bob@example.org", "Bob"} << QByteArray()
                                     << 2;
        QTest::newRow("not an address")
            << QStringList{"host", "add", "bob", "Bob"} << QByteArray("long enough\n") << 2;
        QTest::newRow("access off") << QStringList{"host", "access", "ann@example.org", "off"} << QByteArray()
                                    << 0;
        QTest::newRow("access unknown host")
            << QStringList{"host", "access", "nobody@example.org", "on"} << QByteArray() << 1;
        QTest::newRow("access bad word")
            << QStringList{"host", "access", "ann@example.org", "maybe"} << QByteArray() << 2;
        QTest::newRow("event for unknown host")
            << QStringList{"event", "add", "nobody@example.org", "Night"} << QByteArray() << 1;
        QTest::newRow("name with a control character")
            << QStringList{"host", "add", "bob@example.org", "Bob\u001b[2J"} << QByteArray("long enough\n")
            << 2;
        // Ann exists by now, so status 2 can come only from the line break in the name; a missing
        // host would give 1.
        QTest::newRow("event name with a control character")
            << QStringList{"event", "add", "ann@example.org", "Night\r\nIntruder"} << QByteArray() << 2;
        QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0;
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << QByteArray() << 2;
        // Listening beyond loopback needs the explicit flag; the refusal comes before any socket is opened.
        QTest::newRow("public address") << QStringList{"serve", "--listen", "0.0.0.0:0"} << QByteArray() << 2;
        // The flag is misspelt on purpose. The address is a loopback one, so nothing but the flag
        // can cause the refusal.
        QTest::newRow("unknown flag") << QStringList{"serve", "--listne", "127.0.0.1:0"} << QByteArray() << 2;
    }
    void commandsAnswerWithTheirExitStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QString output;
        QCOMPARE(m_server.command(args, input, &output), status);
        if (QTest::currentDataTag() == QLatin1String("help"))
            QVERIFY2(output.startsWith("usage:") && output.contains("zadizo-server host revoke"),
                     qPrintable(output));
        if (QTest::currentDataTag() == QLatin1String("access off")) {
            QString list;
            m_server.command({"host", "list"}, {}, &list);
            // No row for Bob succeeds, so Ann's line is the whole list. Only the first three
            // tab-separated fields are compared.
            QCOMPARE(list.trimmed().split('\t').mid(0, 3),
                     (QStringList{"ann@example.org", "Ann", "access off"}));
        }
    }

    void databaseOfANewerProgramIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("db.sqlite");
        {
            // The inner block destroys the connection object before removeDatabase(), which needs
            // that no copy of it is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec("PRAGMA user_version = 99");
            QSqlQuery(db).exec("CREATE TABLE kept (x)");
            db.close();
        }
        QSqlDatabase::removeDatabase("newer");
        QProcess program;
        program.start(ZADIZO_SERVER_PATH, {"host", "list", "--database", path});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 1);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("PRAGMA user_version") && q.next());
        QCOMPARE(q.value(0).toInt(), 99);
        // A missing "hosts" table shows that the program stopped before it created its own tables.
        QVERIFY(!db.tables().contains("hosts"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
