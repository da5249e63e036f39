/*
 * Checks how the resource bundle is found: of three candidate folders, the first that holds the
 * bundle directory wins. The order is tested on temporary folders passed straight to the lookup.
 * The failing case goes through FatalProbe because it stops the process, and the last test asks
 * for the bundle this process itself uses.
 */
#include "DesignSystem/DesignResources.h"

#include "FatalProbe.h"

#include <QDir>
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

void TestDesignResources::candidatesAreTriedInOrder_data()
{
    // Which of the three places hold a bundle, and which one the lookup takes.
    QTest::addColumn<QList<bool>>("holds");
    // An index into both the flags above and the folders the test makes.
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
        // All three folders exist, but only the flagged ones get a bundle, so a folder without one
        // has to be passed over.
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
    // Only a free name can be taken by a plain file. In the first row a directory already has it
    // and the file could not be opened for writing.
    if (!holds[0]) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(DesignResources::locate({places[0], places[1], places[2]}), expected);
    }
}

void TestDesignResources::noBundleAnywhereStopsWithItsMessage()
{
    QTemporaryDir empty;
    const FatalProbe run =
        FatalProbe::run({QStringLiteral("bundle"), empty.path(), QStringLiteral("-"), empty.path()});
    QVERIFY(run.stopped);
    QVERIFY(run.out.isEmpty());
    // The message has to be a whole line of the error output, not just part of one.
    QVERIFY2(run.errLines.contains(QStringLiteral("unable to find bundle named DedadiRuviVez_DesignSystem")),
             qPrintable(run.errLines.join('\n')));

    // The same probe with a real bundle in the last place has to run through and print its path.
    const FatalProbe found = FatalProbe::run({QStringLiteral("bundle"), QStringLiteral("-"),
                                              QStringLiteral("-"), QStringLiteral(DESIGN_BUILD_RESOURCES)});
    QVERIFY(!found.stopped);
    QVERIFY(found.out.endsWith(DesignResources::bundleName));
}

void TestDesignResources::theProcessFindsTheBuildTreeBundle()
{
    const QString& bundle = DesignResources::bundle();
    QVERIFY(QFileInfo::exists(bundle + QStringLiteral("/Resources/glyph.svg")));
    // Compares addresses, not text: each call has to return the same string object, so a caller
    // may keep the reference.
    QCOMPARE(&DesignResources::bundle(), &bundle);
}

// Starts only a core application, so nothing here may use fonts, pixmaps or widgets.
QTEST_GUILESS_MAIN(TestDesignResources)
#include "TestDesignResources.moc"
