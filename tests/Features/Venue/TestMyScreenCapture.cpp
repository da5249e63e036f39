/*
 * Runs MyScreenCapture through scripted picks, starts, failures and stops against a
 * FakeCaptureBackend and compares the outcome with an expected log. The backend and a listener on
 * the capture layer write to the same list, so one comparison checks the order of stream calls
 * relative to what is painted. Starts finish when a step resolves them, which lets a row stop or
 * replace a capture while its start is still pending. A second, smaller test checks how a picked
 * content's size and scale become the stream's pixel size.
 */
#include "Core/MainQueue.h"
#include "FakeCaptureBackend.h"
#include "Features/Venue/MyScreenCapture.h"

#include <QCoreApplication>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

// Runs queued invocations and the main queue until neither has work left.
void settle()
{
    // Work in one queue can post to the other, so the two take turns. The count is fixed at 20
    // rounds and nothing checks for emptiness, so a longer chain of hand-overs would need a higher
    // count.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        MainQueue::drain();
    }
}

CaptureContent content(const QString& name, QSizeF size, qreal scale)
{
    // The struct takes size, scale and name in that order, unlike the helper's own parameters.
    return CaptureContent{size, scale, name};
}

} // namespace

class TestMyScreenCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void scaleRule_data();
    void scaleRule();
};

// Each step is one action; actions joined by '+' run without a turn of the event loop between them.
// pick | choose X | cancel | start X | fail X | refuse X | stop | frame X n | end X
void TestMyScreenCapture::rules_data()
{
    // The values streamed into a row must follow the order of these columns, and QFETCH finds them
    // by these names.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("shown");

    // What the first pick logs. Every row picks before anything else reaches the log, so each
    // expected log begins with these three entries.
    const QStringList setUp{"configure 17 self", "observe", "present"};

    QTest::newRow("the first pick configures and observes; later ones only present")
        << QStringList{"pick", "cancel", "pick"} << setUp + QStringList{"present"} << false << "";
    // In the log, "start A" is the request made when A is chosen; in the steps it is the moment
    // that request succeeds. The size is 1440x900 times scale 2.
    QTest::newRow("a picked window runs at its full pixel size and shows its frames")
        << QStringList{"pick", "choose A", "start A", "frame A 1"}
        << setUp + QStringList{"make A 2880x1800", "start A", "show A 1"} << true << "A 1";
    // The second pick logs just "present". A keeps running until B is chosen, and then the picture
    // is flushed before A is stopped and B is made.
    QTest::newRow("a pick while capturing stops and flushes the old stream before the new one starts")
        << QStringList{"pick", "choose A", "start A", "frame A 1", "pick", "choose B", "start B", "frame B 2"}
        << setUp + QStringList{"make A 2880x1800", "start A",         "show A 1", "present", "flush",
                               "stop A",           "make B 1280x800", "start B",  "show B 2"}
        << true << "B 2";
    // The stop finds A's start still pending, so A is stopped once that start succeeds. There is
    // no "flush", since no picture was ever up.
    QTest::newRow("a stop during a start stops the started stream and never installs it")
        << QStringList{"pick", "choose A", "stop", "start A", "frame A 1"}
        << setUp + QStringList{"make A 2880x1800", "start A", "stop A"} << false << "";
    QTest::newRow("cancelling while capturing leaves the capture running")
        << QStringList{"pick", "choose A", "start A", "frame A 1", "pick", "cancel", "frame A 2"}
        << setUp + QStringList{"make A 2880x1800", "start A", "show A 1", "present", "show A 2"} << true
        << "A 2";
    // A is superseded while pending, and its late failure must not reset the state that now
    // belongs to B. A stream whose start failed gets no "stop".
    QTest::newRow("a start that fails after a newer one was installed leaves active alone")
        << QStringList{"pick", "choose A", "pick", "choose B", "start B", "fail A", "frame B 1"}
        << setUp +
               QStringList{"make A 2880x1800", "start A", "present", "make B 1280x800", "start B", "show B 1"}
        << true << "B 1";
    QTest::newRow("a current start that fails leaves the capture off")
        << QStringList{"pick", "choose A", "fail A"} << setUp + QStringList{"make A 2880x1800", "start A"}
        << false << "";
    // The refused stream is asked for, hence "make A", but there is nothing to start.
    QTest::newRow("a stream that cannot be made leaves the capture off")
        << QStringList{"refuse A", "pick", "choose A"} << setUp + QStringList{"make A 2880x1800"} << false
        << "";
    // The '+' keeps the event loop from turning between the frame and the stop, so frame 2 is
    // still queued when the capture stops. The missing "show A 2" is the point of the row.
    QTest::newRow("a frame queued before a stop is never painted")
        << QStringList{"pick", "choose A", "start A", "frame A 1", "frame A 2+stop"}
        << setUp + QStringList{"make A 2880x1800", "start A", "show A 1", "flush", "stop A"} << false << "";
    // A's start succeeds after B is installed, so A is stopped at once and its frame 1 leaves no
    // entry.
    QTest::newRow("a frame of a stale start is never painted, not even beside the installed stream")
        << QStringList{"pick", "choose A", "pick", "choose B", "start B", "start A", "frame A 1", "frame B 2"}
        << setUp + QStringList{"make A 2880x1800", "start A", "present", "make B 1280x800",
                               "start B",          "stop A",  "show B 2"}
        << true << "B 2";
    // The stream is told to stop even though the system has already ended it.
    QTest::newRow("the system ending the installed stream stops the capture")
        << QStringList{"pick", "choose A", "start A", "frame A 1", "end A"}
        << setUp + QStringList{"make A 2880x1800", "start A", "show A 1", "flush", "stop A"} << false << "";
    // A was already stopped when B was chosen, so its late end must not take B down.
    QTest::newRow("the system ending an old stream changes nothing")
        << QStringList{"pick", "choose A", "start A", "pick", "choose B", "start B", "end A", "frame B 1"}
        << setUp + QStringList{"make A 2880x1800", "start A", "present", "stop A",
                               "make B 1280x800",  "start B", "show B 1"}
        << true << "B 1";
}

void TestMyScreenCapture::rules()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, log);
    QFETCH(bool, active);
    QFETCH(QString, shown);

    FakeCaptureBackend backend;
    backend.contents["A"] = content("A", QSizeF(1440, 900), 2.0);
    backend.contents["B"] = content("B", QSizeF(1280, 800), 1.0);
    {
        // The inner block destroys the capture while the backend it was given is still alive.
        MyScreenCapture capture(backend);
        // A null image means the picture was taken down. Otherwise the image carries its origin as
        // text under the key "frame", such as "A 1".
        QObject::connect(&capture.layer, &CaptureLayer::changed, [&] {
            const QImage& image = capture.layer.frame().image;
            backend.log << (image.isNull() ? QStringLiteral("flush")
                                           : QStringLiteral("show ") + image.text(QStringLiteral("frame")));
        });

        for (const QString& step : steps) {
            for (const QString& action : step.split(QLatin1Char('+'))) {
                const QStringList words = action.split(QLatin1Char(' '));
                const QString verb = words[0];
                // value() gives an empty string for verbs without a name, such as "pick", where
                // indexing would be out of range.
                const QString name = words.value(1);
                if (verb == "pick")
                    capture.pick();
                else if (verb == "choose")
                    backend.choose(name);
                else if (verb == "cancel")
                    backend.cancel();
                else if (verb == "start")
                    backend.streams[name]->resolve(Done{});
                else if (verb == "fail")
                    backend.streams[name]->resolve(QStringLiteral("no such window"));
                else if (verb == "refuse")
                    backend.refused << name;
                else if (verb == "stop")
                    capture.stop();
                else if (verb == "frame")
                    backend.streams[name]->frame(words[2].toInt());
                else if (verb == "end")
                    backend.streams[name]->endBySystem();
                else
                    QFAIL(qPrintable("unknown step " + action));
            }
            // Settling comes after the whole step and not after each action, which is what gives
            // '+' its meaning.
            settle();
        }

        // Compared before the clean-up below, whose own calls may add to the log.
        QCOMPARE(backend.log, log);
        QCOMPARE(capture.active.peek(), active);
        QCOMPARE(capture.layer.frame().image.text(QStringLiteral("frame")), shown);
        // Answers starts that a row left pending while the capture still exists to receive the
        // result.
        backend.resolveAll();
        settle();
    }
    // Runs what the capture's destruction left queued, before the backend goes too.
    settle();
}

void TestMyScreenCapture::scaleRule_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("pixels");

    QTest::newRow("points at scale 2") << QSizeF(1440, 900) << 2.0 << QSize(2880, 1800);
    QTest::newRow("X pixels at scale 1") << QSizeF(1920, 1080) << 1.0 << QSize(1920, 1080);
    // 1001.5 * 1.5 = 1502.25 and 333.9 * 1.5 = 500.85. The height tells the two rules apart, since
    // rounding would give 501.
    QTest::newRow("fractions are cut, not rounded") << QSizeF(1001.5, 333.9) << 1.5 << QSize(1502, 500);
}

void TestMyScreenCapture::scaleRule()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, scale);
    QFETCH(QSize, pixels);

    const CaptureConfiguration configuration = CaptureConfiguration::forContent(content("A", size, scale));
    QCOMPARE(configuration.pixelSize, pixels);
    // The frame rate, queue depth and cursor do not depend on the content, so all rows expect the
    // same values.
    QCOMPARE(configuration.maxFramesPerSecond, 30);
    QCOMPARE(configuration.queueDepth, 5);
    QVERIFY(configuration.showsCursor);
}

// Images and queued events need no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestMyScreenCapture)
#include "TestMyScreenCapture.moc"
