/*
 * Checks how HostFrame::read turns one frame of text into a typed value or nothing. A data table
 * pairs each text with the kind of value expected and the presenter ids a snapshot should keep.
 * The test function runs once per row, reduces the result to a small number and compares it, then
 * looks inside snapshots and signals.
 */
#include "Services/HostFrame.h"

#include <QTest>

using namespace Zadizo;

class TestHostFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsOnlyFramesThatMatter_data()
    {
        // Each kind is the index in the frame's variant plus one, with 0 left for no frame, so the
        // order must follow the variant's alternatives: a snapshot has index 0 and gives 1.
        enum Kind { none, snapshot, signal, showJoin };
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("presenters");

        QTest::newRow("empty snapshot")
            << R"({"type":"lineup.snapshot","presenters":[]})" << int(snapshot) << QStringList();
        // The presenter with nothing but an id is dropped while the snapshot itself still counts.
        // The type comes after the presenters, so the order of members must not matter.
        QTest::newRow("snapshot") << R"({"presenters":[{"id":"p1","status":"ready","link":"l"},{"id":"p2"}],)"
                                     R"("type":"lineup.snapshot","extra":1})"
                                  << int(snapshot) << QStringList{"p1"};
        QTest::newRow("snapshot without presenters")
            << R"({"type":"lineup.snapshot"})" << int(none) << QStringList();
        // An event with an id alone refuses the whole snapshot, unlike an incomplete presenter.
        QTest::newRow("snapshot with a broken event")
            << R"({"type":"lineup.snapshot","presenters":[],"event":{"id":"e"}})" << int(none)
            << QStringList();
        QTest::newRow("type in other letter case")
            << R"({"type":"Lineup.Snapshot","presenters":[]})" << int(none) << QStringList();
        QTest::newRow("echoed heartbeat")
            << R"({"type":"heartbeat","stage":true})" << int(none) << QStringList();
        QTest::newRow("unknown type") << R"({"type":"surprise"})" << int(none) << QStringList();
        QTest::newRow("type not text") << R"({"type":5})" << int(none) << QStringList();
        QTest::newRow("no type") << R"({"presenters":[]})" << int(none) << QStringList();
        QTest::newRow("array") << R"([{"type":"show-join"}])" << int(none) << QStringList();
        QTest::newRow("plain text") << "show-join" << int(none) << QStringList();
        QTest::newRow("cut short") << R"({"type":"offer","sdp":)" << int(none) << QStringList();
        // Odd spacing, a line break and escapes make sure that a signal parsed and written out
        // again would differ from this text.
        QTest::newRow("offer as written")
            << "{ \"sdp\" : \"v=0\\r\\n\\u00e9\",\n  \"type\":\"offer\" }" << int(signal) << QStringList();
        QTest::newRow("offer with odd fields")
            << R"({"type":"offer","sdp":12,"to":null})" << int(signal) << QStringList();
        QTest::newRow("ice") << R"({"type":"ice","servers":[{"urls":["stun:x"]}]})" << int(signal)
                             << QStringList();
        QTest::newRow("candidate") << R"({"type":"candidate"})" << int(signal) << QStringList();
        QTest::newRow("show-join with fields")
            << R"({"type":"show-join","code":"ABC","n":[1]})" << int(showJoin) << QStringList();
        // A frame is read in one walk; what a snapshot would make of members matters only to a snapshot.
        QTest::newRow("offer with members a snapshot would refuse")
            << R"({"presenters":7,"event":{"id":1},"type":"offer"})" << int(signal) << QStringList();
        QTest::newRow("snapshot whose type comes last, once refused")
            << R"({"presenters":[],"requests":"x","type":"lineup.snapshot"})" << int(none) << QStringList();
    }
    void readsOnlyFramesThatMatter()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QStringList, presenters);

        const auto frame = HostFrame::read(text);
        // A signal has index 1 and gives 2; an empty result gives 0.
        QCOMPARE(frame ? int(frame->value.index()) + 1 : 0, kind);
        if (!frame)
            return;
        if (const auto* snapshot = std::get_if<LineupSnapshot>(&frame->value)) {
            QStringList ids;
            for (const auto& presenter : snapshot->presenters)
                ids << presenter.id;
            QCOMPARE(ids, presenters);
        }
        if (const auto* signal = std::get_if<HostFrame::Signal>(&frame->value))
            QCOMPARE(signal->text, text);
    }
};

QTEST_GUILESS_MAIN(TestHostFrame)
#include "TestHostFrame.moc"
