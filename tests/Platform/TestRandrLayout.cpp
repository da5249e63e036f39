/*
 * Feeds hand-built RandR snapshots to the functions that list displays, match screens to them and
 * plan the end of mirroring, so no X server is needed. The fixture functions return complete
 * layouts by value, and a test row copies one and changes the single thing it is about. Outputs,
 * scan-outs and monitors refer to each other by id, so a change to one side of such a link usually
 * needs the other side changed too. Expected lists are compared in order.
 */
#include "Platform/Desktop/RandrLayout.h"

#include <QTest>

using namespace Zadizo;
using Output = RandrLayout::Output;
using Crtc = RandrLayout::Crtc;
using Monitor = RandrLayout::Monitor;

namespace Zadizo {
// QTest finds this through the argument's namespace, so it has to sit in Zadizo. QTest frees the
// text with delete[], which is why qstrdup makes the copy. The laptop panel prints as {40 eDP-1
// 0,0 1920x1200 built-in}, with the id in hex.
char* toString(const OnlineDisplay& d)
{
    return qstrdup(QStringLiteral("{%1 %2 %3,%4 %5x%6%7%8}")
                       .arg(d.id, 0, 16)
                       .arg(d.name)
                       .arg(d.bounds.x())
                       .arg(d.bounds.y())
                       .arg(d.bounds.width())
                       .arg(d.bounds.height())
                       .arg(d.builtIn ? " built-in" : "")
                       .arg(d.mirrored ? " mirrored" : "")
                       .toUtf8());
}
} // namespace Zadizo

Q_DECLARE_METATYPE(std::optional<MirrorEndPlan>)

namespace {

const QRect laptop(0, 0, 1920, 1200);
const QRect beside(1920, 0, 2560, 1440);

// An EDID base block whose third descriptor names the monitor, padded as monitors pad it.
QByteArray edidNamed(const QByteArray& name)
{
    // A base block is 128 bytes, with four descriptors of 18 bytes at 54, 72, 90 and 108; the
    // third is therefore at 90.
    QByteArray edid(128, '\0');
    edid.replace(0, 8, QByteArray("\x00\xff\xff\xff\xff\xff\xff\x00", 8));
    // A descriptor that starts with two zero bytes is not a timing, so a nonzero byte here makes
    // the first one count as a timing.
    edid[54] = 0x01; // a detailed timing first
    // The length is explicit because the bytes contain NULs. 0xfc is the tag for a monitor name.
    QByteArray descriptor("\x00\x00\x00\xfc\x00", 5);
    // The text field holds 13 bytes. "EPSON PJ" becomes 8 letters, a line end and 4 spaces; a
    // 13-letter name fills the field and loses its line end. With the 5 bytes before it that makes
    // 18, so the block keeps its length.
    descriptor += (name + "\n" + QByteArray(12, ' ')).left(13);
    edid.replace(90, 18, descriptor);
    return edid;
}

// Builds a connected output. Its possible scan-outs and modes stay empty, so a fixture that needs
// a move to another scan-out must fill them in.
Output output(std::uint32_t id, const QString& name, std::uint32_t crtc, QByteArray edid = {})
{
    Output o;
    o.id = id;
    o.name = name;
    o.connected = true;
    o.crtc = crtc;
    o.edid = std::move(edid);
    return o;
}

// The test display: one output across the X screen, split into two monitors, the right one without an output.
RandrLayout testDisplay()
{
    RandrLayout layout;
    layout.outputs = {output(0x3c, "screen", 0x3b)};
    layout.crtcs = {{0x3b, QRect(0, 0, 3200, 1080), 0x3a, 1, {0x3c}}};
    layout.monitors = {{0x150, "LEFT", true, QRect(0, 0, 1280, 800), {0x3c}},
                       {0x151, "RIGHT", false, QRect(1280, 0, 1920, 1080), {}}};
    return layout;
}

// A laptop panel and a projector, each on a scan-out of its own, as automatic monitors.
RandrLayout laptopAndProjector()
{
    RandrLayout layout;
    layout.outputs = {output(0x40, "eDP-1", 0x30), output(0x41, "HDMI-1", 0x31, edidNamed("EPSON PJ"))};
    layout.crtcs = {{0x30, laptop, 0x60, 1, {0x40}}, {0x31, beside, 0x61, 1, {0x41}}};
    layout.monitors = {{0x200, "eDP-1", true, laptop, {0x40}}, {0x201, "HDMI-1", false, beside, {0x41}}};
    return layout;
}

// HDMI-1 and DP-1 on one scan-out, a free scan-out beside; DP-1 prefers a larger mode.
RandrLayout cloned()
{
    RandrLayout layout;
    layout.outputs = {output(0x41, "HDMI-1", 0x31), output(0x42, "DP-1", 0x31, edidNamed("DELL U2720Q"))};
    layout.outputs[0].possibleCrtcs = {0x31, 0x32};
    layout.outputs[1].possibleCrtcs = {0x31, 0x32};
    layout.outputs[1].modes = {0x62, 0x61};
    // The count says how many modes at the head of the list are preferred: here just 0x62,
    // although the output now shows 0x61.
    layout.outputs[1].preferredModes = 1;
    // Scan-out 0x32 is free: no mode, no outputs and an empty rectangle. Both outputs may use it.
    layout.crtcs = {{0x31, QRect(0, 0, 1920, 1080), 0x61, 1, {0x41, 0x42}}, {0x32, QRect(), 0, 1, {}}};
    layout.modes = {{0x61, QSize(1920, 1080)}, {0x62, QSize(2560, 1440)}};
    layout.monitors = {{0x201, "HDMI-1", true, QRect(0, 0, 1920, 1080), {0x41, 0x42}}};
    layout.screenSize = QSize(1920, 1080);
    layout.screenSizeMm = QSize(508, 286);
    layout.maxScreenSize = QSize(8192, 8192);
    return layout;
}

// Two scan-outs showing the same part of the desktop.
RandrLayout samePlace()
{
    RandrLayout layout = laptopAndProjector();
    // Scan-out and monitor move together, so the two sources of a display's bounds agree.
    layout.crtcs[1].geometry = laptop;
    layout.monitors[1].geometry = laptop;
    layout.screenSize = QSize(1920, 1200);
    layout.screenSizeMm = QSize(300, 200);
    layout.maxScreenSize = QSize(8192, 8192);
    return layout;
}

} // namespace

class TestRandrLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displays_data()
    {
        QTest::addColumn<RandrLayout>("layout");
        QTest::addColumn<QList<OnlineDisplay>>("expected");

        const DisplayID right = Randr::monitorOnlyID(0x151);
        // The left display takes its id and name from the output but its bounds from the monitor:
        // 1280x800, not the 3200x1080 of the scan-out. The right one has no output to lend an id,
        // so one is derived from the monitor's.
        QTest::newRow("a monitor on an output, a monitor without one")
            << testDisplay()
            << QList<OnlineDisplay>{{0x3c, "screen", QRect(0, 0, 1280, 800), false, false},
                                    {right, "RIGHT", QRect(1280, 0, 1920, 1080), false, false}};
        QTest::newRow("the laptop's panel and a named projector")
            << laptopAndProjector()
            << QList<OnlineDisplay>{{0x40, "eDP-1", laptop, true, false},
                                    {0x41, "EPSON PJ", beside, false, false}};
        // One monitor with two outputs yields two displays with equal bounds, both marked as
        // mirrored.
        QTest::newRow("two outputs on one scan-out")
            << cloned()
            << QList<OnlineDisplay>{{0x41, "HDMI-1", QRect(0, 0, 1920, 1080), false, true},
                                    {0x42, "DELL U2720Q", QRect(0, 0, 1920, 1080), false, true}};
        QTest::newRow("two scan-outs at one place")
            << samePlace()
            << QList<OnlineDisplay>{{0x40, "eDP-1", laptop, true, true},
                                    {0x41, "EPSON PJ", laptop, false, true}};

        RandrLayout noMonitors = laptopAndProjector();
        // With no monitors to give bounds, they come from the scan-out each output is on.
        noMonitors.monitors.clear();
        QTest::newRow("lit outputs that no monitor lists")
            << noMonitors
            << QList<OnlineDisplay>{{0x40, "eDP-1", laptop, true, false},
                                    {0x41, "EPSON PJ", beside, false, false}};

        RandrLayout dark = laptopAndProjector();
        // The output loses its scan-out, but monitor 0x201 still lists it. That monitor is then
        // treated like one without an output: an id of its own and its own name, not the EDID's
        // "EPSON PJ". DP-2 has neither monitor nor scan-out and does not appear.
        dark.outputs[1].crtc = 0;
        dark.crtcs[1] = {0x31, QRect(), 0, 1, {}};
        dark.outputs.append(output(0x43, "DP-2", 0)); // plugged in, shows nothing
        QTest::newRow("an output that shows nothing is no display")
            << dark
            << QList<OnlineDisplay>{{0x40, "eDP-1", laptop, true, false},
                                    {Randr::monitorOnlyID(0x201), "HDMI-1", beside, false, false}};
    }
    void displays()
    {
        QFETCH(RandrLayout, layout);
        QFETCH(QList<OnlineDisplay>, expected);
        QCOMPARE(Randr::displays(layout), expected);
    }

    void screensFindTheirDisplay()
    {
        const RandrLayout test = testDisplay();
        QCOMPARE(Randr::displayOfMonitor(test, "LEFT"), std::optional<DisplayID>(0x3c));
        QCOMPARE(Randr::displayOfMonitor(test, "RIGHT"), std::optional(Randr::monitorOnlyID(0x151)));
        // No monitor is called "screen"; the name is the output's, and it has to work as well.
        QCOMPARE(Randr::displayOfMonitor(test, "screen"), std::optional<DisplayID>(0x3c));
        QCOMPARE(Randr::displayOfMonitor(test, "STAGE"), std::nullopt);
        // This monitor carries outputs 0x41 and 0x42, and the answer is 0x41.
        QCOMPARE(Randr::displayOfMonitor(cloned(), "HDMI-1"), std::optional<DisplayID>(0x41));
    }

    void mirrorEnds_data()
    {
        QTest::addColumn<RandrLayout>("layout");
        QTest::addColumn<DisplayID>("id");
        QTest::addColumn<std::optional<MirrorEndPlan>>("plan");

        // Output 0x42 goes to x = 1920, so the screen grows to 1920 + 2560 = 4480 by the larger
        // height, 1440. Millimetres grow in proportion: 508 * 4480 / 1920 is 1185 and 286 * 1440 /
        // 1080 is 381, both rounded. The old scan-out is in the plan too, since it must drop 0x42
        // from its outputs.
        QTest::newRow("a free scan-out with the preferred mode, right of the rest")
            << cloned() << DisplayID(0x42)
            << std::optional(MirrorEndPlan{
                   QSize(4480, 1440),
                   QSize(1185, 381),
                   {{0x31, QPoint(0, 0), 0x61, 1, {0x41}}, {0x32, QPoint(1920, 0), 0x62, 1, {0x42}}}});
        // Only the moved scan-out is in the plan, and it keeps its mode 0x61. Twice the width
        // gives 3840 pixels and 600 mm; the height stays.
        QTest::newRow("a scan-out of its own moves beside the other")
            << samePlace() << DisplayID(0x41)
            << std::optional(MirrorEndPlan{
                   QSize(3840, 1200), QSize(600, 200), {{0x31, QPoint(1920, 0), 0x61, 1, {0x41}}}});

        RandrLayout roomy = samePlace();
        // The move needs 3840 pixels of width and 4000 are there, so the plan carries no sizes.
        roomy.screenSize = QSize(4000, 1200);
        QTest::newRow("a screen large enough stays as it is")
            << roomy << DisplayID(0x41)
            << std::optional(
                   MirrorEndPlan{std::nullopt, std::nullopt, {{0x31, QPoint(1920, 0), 0x61, 1, {0x41}}}});

        const std::optional<MirrorEndPlan> none;
        QTest::newRow("not mirrored") << laptopAndProjector() << DisplayID(0x41) << none;
        RandrLayout busy = cloned();
        // The second scan-out now drives output 0x44 and must not be taken away from it.
        busy.crtcs[1] = {0x32, QRect(1920, 0, 800, 600), 0x63, 1, {0x44}};
        QTest::newRow("no free scan-out") << busy << DisplayID(0x42) << none;
        RandrLayout small = cloned();
        // The plan would need a width of 4480, more than the 4096 allowed here.
        small.maxScreenSize = QSize(4096, 2160);
        QTest::newRow("beyond the largest screen") << small << DisplayID(0x42) << none;
        RandrLayout noModes = cloned();
        noModes.outputs[1].modes.clear();
        QTest::newRow("no mode to show") << noModes << DisplayID(0x42) << none;
        RandrLayout overlapping = testDisplay();
        // COPY covers exactly the place of RIGHT, but neither has an output that could be put on
        // another scan-out, so there is no plan.
        overlapping.monitors.append({0x152, "COPY", false, QRect(1280, 0, 1920, 1080), {}});
        QTest::newRow("a monitor without an output") << overlapping << Randr::monitorOnlyID(0x151) << none;
        QTest::newRow("unknown") << cloned() << DisplayID(0x99) << none;
    }
    void mirrorEnds()
    {
        QFETCH(RandrLayout, layout);
        QFETCH(DisplayID, id);
        QFETCH(std::optional<MirrorEndPlan>, plan);
        QCOMPARE(Randr::planMirrorEnd(layout, id), plan);
    }

    void edidNames_data()
    {
        QTest::addColumn<QByteArray>("edid");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << edidNamed("DELL U2720Q") << "DELL U2720Q";
        QTest::newRow("thirteen characters, no line end") << edidNamed("ABCDEFGHIJKLM") << "ABCDEFGHIJKLM";
        QByteArray unnamed = edidNamed("X");
        // Byte 93 is the tag of the descriptor at 90, which edidNamed() sets to 0xfc.
        unnamed[93] = char(0xFF); // a serial number descriptor instead
        QTest::newRow("no name descriptor") << unnamed << "";
        QByteArray broken = edidNamed("DELL");
        // Damages the fixed 8-byte header; the name further on is intact but must not be read.
        broken[1] = 0;
        QTest::newRow("not an EDID block") << broken << "";
        // 100 bytes end inside the name descriptor, which runs from 90 to 107, so a reader has to
        // check the length first.
        QTest::newRow("cut short") << edidNamed("DELL").left(100) << "";
        QTest::newRow("none") << QByteArray() << "";
    }
    void edidNames()
    {
        QFETCH(QByteArray, edid);
        QFETCH(QString, name);
        QCOMPARE(Randr::edidProductName(edid), name);
    }

    void builtInConnectors()
    {
        // Connector names come with and without a dash before the number, so both spellings must
        // match.
        for (const char* name : {"eDP-1", "eDP1", "LVDS1", "LVDS-1", "DSI-1"})
            QVERIFY2(Randr::isBuiltInConnector(name), name);
        // "DP-1" is "eDP-1" without its first letter, so looking for "DP" anywhere in the name
        // would be too loose.
        for (const char* name : {"DP-1", "HDMI-A-1", "DVI-D-1", "VGA-1", "screen", "RIGHT"})
            QVERIFY2(!Randr::isBuiltInConnector(name), name);
    }
};

// Runs under a QCoreApplication, which is enough because the layouts are plain data.
QTEST_GUILESS_MAIN(TestRandrLayout)
#include "TestRandrLayout.moc"
