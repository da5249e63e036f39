/*
 * Checks which service addresses AppConfig accepts and how environment variables replace its
 * built-in values. The address cases call parseBaseURL() directly in the test process. The
 * environment cases start this same executable again with --print and a variable's name; main()
 * then prints the matching setting and returns without running a test, and the parent judges the
 * child by its exit status and its two output streams.
 */
#include "App/AppConfig.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace Zadizo;

class TestAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesRoots_data();
    void parsesRoots();
    void environmentOverridesOrStops_data();
    void environmentOverridesOrStops();
};

void TestAppConfig::parsesRoots_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("root"); // empty: refused
    // The built-in address has to pass its own check and come back unchanged.
    QTest::newRow("built in") << QString(AppConfig::builtInBaseURL) << QString(AppConfig::builtInBaseURL);
    QTest::newRow("https with port") << "https://api.example.test:8443"
                                     << "https://api.example.test:8443";
    QTest::newRow("trailing slash dropped") << "https://api.example.test/"
                                            << "https://api.example.test";
    // Plain http is accepted for the local machine only: this row and the next three cover the
    // usual IPv4 address, another one in 127.x.x.x, the IPv6 form and the name.
    QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080";
    QTest::newRow("http on 127.1.2.3") << "http://127.1.2.3:8080"
                                       << "http://127.1.2.3:8080";
    QTest::newRow("http on ::1") << "http://[::1]:8080"
                                 << "http://[::1]:8080";
    QTest::newRow("http on localhost") << "http://localhost:8080"
                                       << "http://localhost:8080";
    QTest::newRow("http elsewhere") << "http://api.example.test"
                                    << "";
    QTest::newRow("http on a look-alike host") << "http://127.0.0.1.example.test"
                                               << "";
    QTest::newRow("other scheme") << "ftp://api.example.test"
                                  << "";
    QTest::newRow("no host") << "https://"
                             << "";
    QTest::newRow("not a URL") << "https://exa mple.test"
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    // A query or user info makes the address refused as a whole; it is not stripped off and the
    // rest used.
    QTest::newRow("query") << "https://api.example.test?x=1"
                           << "";
    QTest::newRow("user info") << "https://me:pw@api.example.test"
                               << "";
}

void TestAppConfig::parsesRoots()
{
    QFETCH(QString, text);
    QFETCH(QString, root);
    const auto parsed = AppConfig::parseBaseURL(text);
    if (root.isEmpty()) {
        QVERIFY(!parsed.ok());
        // A refusal names the setting first, so that whoever reads the message knows which value
        // to correct.
        QVERIFY(parsed.error().startsWith("AppConfig.apiBaseURL "));
        return;
    }
    // The message argument may be evaluated even when the check holds, so error() is asked for
    // only after a failure.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.error()));
    QCOMPARE(parsed.value().toString(QUrl::FullyEncoded), root);
}

void TestAppConfig::environmentOverridesOrStops_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value"); // empty: unset
    QTest::addColumn<bool>("stops");
    // For a child that succeeds this is its whole standard output; for one that stops, a fragment
    // expected in its standard error.
    QTest::addColumn<QString>("output");
    const QString base = AppConfig::environmentVariable;
    const QString contact = AppConfig::contactEmailVariable;
    const QString host = AppConfig::joinSiteHostVariable;
    QTest::newRow("base unset") << base << "" << false << QString(AppConfig::builtInBaseURL);
    QTest::newRow("local service") << base << "http://127.0.0.1:7411" << false << "http://127.0.0.1:7411";
    QTest::newRow("unparseable") << base << "https://exa mple.test" << true
                                 << "AppConfig.apiBaseURL is not a valid URL";
    QTest::newRow("plain http elsewhere") << base << "http://api.example.test" << true << "must use https";
    QTest::newRow("contact unset") << contact << "" << false << QString(AppConfig::builtInContactEmail);
    QTest::newRow("contact set") << contact << " access@example.org " << false << "access@example.org";
    QTest::newRow("host unset") << host << "" << false << QString(AppConfig::builtInJoinSiteHost);
    // The join site is given as host and port without a scheme, unlike the base address.
    QTest::newRow("host of a local service") << host << "127.0.0.1:8787" << false << "127.0.0.1:8787";
}

// The first read happens in a child process, since a refused value ends the process.
void TestAppConfig::environmentOverridesOrStops()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, stops);
    QFETCH(QString, output);
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Drops a value inherited from the shell that runs the tests, so that the "unset" rows really
    // are unset.
    environment.remove(variable);
    if (!value.isEmpty())
        environment.insert(variable, value);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--print", variable});
    QVERIFY(child.waitForFinished(10000));
    const auto out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    const auto err = QString::fromUtf8(child.readAllStandardError());
    if (stops) {
        // A stop may show as an abort or as a non-zero exit code, and either will do. Standard
        // output must be empty, which shows that no value was handed out before the stop.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY2(err.contains(output), qPrintable(err));
        QVERIFY(out.isEmpty());
    } else {
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(out, output);
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Handled before qExec(), which would take --print for one of its own options and reject it.
    if (argc > 2 && qstrcmp(argv[1], "--print") == 0) {
        // As a QByteArray the name is compared by its text and not by its address. A name that is
        // neither of the two tested below prints the base address.
        const QByteArray variable = argv[2];
        const QString value = variable == AppConfig::contactEmailVariable ? AppConfig::contactEmail()
                              : variable == AppConfig::joinSiteHostVariable
                                  ? AppConfig::joinSiteHost()
                                  : AppConfig::apiBaseURL().toString();
        std::printf("%s\n", qPrintable(value));
        return 0;
    }
    TestAppConfig test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestAppConfig.moc"
