/*
 * Checks the display list against two made-up screens that Qt's offscreen platform reads from a
 * JSON file. main() has to write that file and set the platform variable before it constructs
 * QGuiApplication, because the platform is loaded during construction. The test then compares ids,
 * names and rectangles with the same numbers as in the JSON.
 */
#include "Platform/Desktop/DesktopDisplays.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>

using namespace Zadizo;

// Without RandR (here: Qt's offscreen platform with two screens) the displays are Qt's screens.
class TestDesktopDisplaysWithoutRandr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void qtsScreensAreTheDisplays()
    {
        DesktopDisplays displays;
        QVERIFY(!displays.usesRandr());
        const DisplayID panel = DesktopDisplays::fallbackID("eDP-1");
        const DisplayID projector = DesktopDisplays::fallbackID("HDMI-1");
        // Ids come from the screen name alone here, so two names must give two ids, and neither
        // may be 0.
        QVERIFY(panel != projector && panel != 0 && projector != 0);
        // Sorted by name: the order is the platform's.
        QList<OnlineDisplay> online = displays.online();
        QList<DisplayScreen> screens = displays.screens();
        const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
        // QString compares by code unit, so the capital H of "HDMI-1" sorts before the small e of
        // "eDP-1"; the expected lists follow that order.
        std::sort(online.begin(), online.end(), byName);
        std::sort(screens.begin(), screens.end(), byName);
        QCOMPARE(online, (QList<OnlineDisplay>{{projector, "HDMI-1", QRect(1920, 0, 1280, 720), false, false},
                                               {panel, "eDP-1", QRect(0, 0, 1920, 1200), true, false}}));
        QCOMPARE(screens, (QList<DisplayScreen>{{projector, "HDMI-1", QRect(1920, 0, 1280, 720)},
                                                {panel, "eDP-1", QRect(0, 0, 1920, 1200)}}));
        for (const QScreen* screen : QGuiApplication::screens())
            QCOMPARE(displays.idOf(*screen), std::optional(DesktopDisplays::fallbackID(screen->name())));
        QVERIFY(!displays.endMirroring(projector));
    }
};

int main(int argc, char** argv)
{
    QTemporaryFile config;
    if (!config.open())
        return 1;
    config.write(R"({"screens": [
        {"name": "eDP-1", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "HDMI-1", "x": 1920, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})");
    // The platform plugin opens the file by name, so buffered bytes must reach it first. The file
    // is deleted with its object, which therefore lives as long as the application.
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());
    QGuiApplication app(argc, argv);
    TestDesktopDisplaysWithoutRandr test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDesktopDisplaysWithoutRandr.moc"
