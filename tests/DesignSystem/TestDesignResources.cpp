#include "DesignSystem/DesignResources.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Zadizo;

class TestDesignResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidatesAreTriedInOrder_data();
    void candidatesAreTriedInOrder();
    void noBundleAnywhereStopsWithItsMessage();
    void theProcessFindsTheBuildTreeBundle();
};

namespace {

struct Run
{
    int exitCode;
    bool crashed;
    QString out;
    QString err;
};

Run probe(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(DESIGN_FATAL_PROBE), args);
    process.waitForFinished(30000);
    return {process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

void TestDesignResources::candidatesAreTriedInOrder_data()
{
    // Which of the three places hold a bundle, and which one the lookup takes.
    QTest::addColumn<QList<bool>>("holds");
    QTest::addColumn<int>("chosen");
    QTest::newRow("program resources first") << QList<bool>{true, true, true} << 0;
    QTest::newRow("then where the library was built") << QList<bool>{false, true, true} << 1;
    QTest::newRow("then the program's own folder") << QList<bool>{false, false, true} << 2;
}

void TestDesignResources::candidatesAreTriedInOrder()
{
    QFETCH(QList<bool>, holds);
    QFETCH(int, chosen);
    QTemporaryDir root;
    QStringList places;
    for (int i = 0; i < 3; ++i) {
        places << root.filePath(QString::number(i));
        QDir().mkpath(places[i]);
        if (holds[i])
            QDir(places[i]).mkpath(DesignResources::bundleName + QStringLiteral("/Resources"));
    }
    const QString expected = QDir(places[chosen]).filePath(DesignResources::bundleName);
    QCOMPARE(DesignResources::locate({places[0], places[1], places[2]}), expected);
    // absent candidates are skipped
    if (chosen == 2)
        QCOMPARE(DesignResources::locate({std::nullopt, std::nullopt, places[2]}), expected);
    // a file of the bundle's name is no bundle
    QFile file(QDir(places[0]).filePath(DesignResources::bundleName));
    if (!holds[0]) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(DesignResources::locate({places[0], places[1], places[2]}), expected);
    }
}

void TestDesignResources::noBundleAnywhereStopsWithItsMessage()
{
    QTemporaryDir empty;
    const Run run = probe({QStringLiteral("bundle"), empty.path(), QStringLiteral("-"), empty.path()});
    QVERIFY(run.crashed || run.exitCode != 0);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.split(QLatin1Char('\n'))
                 .contains(QStringLiteral("unable to find bundle named DedadiRuviVez_DesignSystem")),
             qPrintable(run.err));

    const Run found = probe({QStringLiteral("bundle"), QStringLiteral("-"), QStringLiteral("-"),
                             QStringLiteral(DESIGN_BUILD_RESOURCES)});
    QCOMPARE(found.exitCode, 0);
    QVERIFY(found.out.endsWith(DesignResources::bundleName));
}

void TestDesignResources::theProcessFindsTheBuildTreeBundle()
{
    const QString& bundle = DesignResources::bundle();
    QVERIFY(QFileInfo::exists(bundle + QStringLiteral("/Resources/glyph.svg")));
    QCOMPARE(&DesignResources::bundle(), &bundle);
}

QTEST_GUILESS_MAIN(TestDesignResources)
#include "TestDesignResources.moc"
