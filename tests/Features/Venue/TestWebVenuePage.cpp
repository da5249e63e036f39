/*
 * Runs WebVenuePage in the real web engine under a VenueStreamModel. The first test swaps the
 * page's HTML for one that posts back whatever it is called with, so the texts the model sends
 * show what crossed the bridge and in what order. The second loads the model's own HTML, waits for
 * its notes in the log and then asks the engine for the colours in force. Answers come on later
 * turns of the event loop, so the tests wait for them.
 */
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/WebVenuePage.h"
#include "WebEngineTestMain.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Zadizo;

namespace {

constexpr int waitMs = 20000;

// Echoes every call back through the bridge, and posts before the channel can be up: first the ground its
// script finds set.
const char* const echoPage = R"HTML(<!doctype html>
<html><body><script>
const post = (m) => window.webkit.messageHandlers.bridge.postMessage(m);
post("ground " + document.documentElement.style.getPropertyValue("--ground"));
for (let i = 0; i < 50; i++) post("early " + i);
post(42);
window.zadizo = {
  handle(raw) { post(raw); },
  live(id) { post(JSON.stringify({ live: id })); },
};
</script></body></html>)HTML";

// The real web page, made to load the echo page in place of the receiver.
struct EchoPage final : VenuePage
{
    // The hooks go straight to the inner page, so what the engine reports reaches the model as it
    // would in use; only the HTML differs.
    explicit EchoPage(Hooks hooks) : inner(std::move(hooks)) {}
    void load(const QString&) override { inner.load(QString::fromUtf8(echoPage)); }
    void run(const QString& script) override { inner.run(script); }
    WebVenuePage inner;
};

QStringList g_logged;
void keepStreamLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (QByteArray(context.category) == "live.zadizo.mac.venue-stream")
        g_logged.append(text);
}

// The engine answers a script later, through a callback, so the loop keeps events running until it
// does. After the time limit a fixed text is returned, which then shows up in the failed
// comparison.
QString evaluate(QWebEnginePage* page, const QString& script)
{
    std::optional<QVariant> result;
    page->runJavaScript(script, [&](const QVariant& value) { result = value; });
    QDeadlineTimer deadline(waitMs);
    while (!result && !deadline.hasExpired())
        QTest::qWait(10);
    return result ? result->toString() : QStringLiteral("(no answer)");
}

} // namespace

// The stream model's page in the real web engine.
class TestWebVenuePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesAndCallsCrossTheBridgeUnchangedAndInOrder()
    {
        VenueStreamModel model(
            [](VenuePage::Hooks hooks) { return std::make_unique<EchoPage>(std::move(hooks)); });
        QStringList sent;
        model.send = [&](const QString& text) { sent.append(text); };
        const QString id = QString::fromUtf16(u"p \"1\" \\ \u2028\u2029 </script><!-- \U0001F3A4");
        const QStringList frames{
            R"({"type":"offer","presenterId":"p1","sdp":"v=0\r\n"})",
            QString::fromUtf16(u"'single' \"double\" \\\\ \\\" \n\r\t \u2028 \u2029"),
            "</script><script>window.pwned = 1</script>",
            "",
        };
        model.setLive(id);
        for (const auto& frame : frames)
            model.handle(frame);

        // The echo page also posts the number 42 after these, but it is not in the list: only text
        // crosses the bridge.
        QStringList expected{"ground #000000"};
        for (int i = 0; i < 50; ++i)
            expected.append(QStringLiteral("early %1").arg(i));
        // 51 early posts, 1 live call and 4 frames make 56. The empty frame counts too and must
        // arrive as an empty text.
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), expected.size() + 1 + frames.size(), waitMs);
        QCOMPARE(sent.mid(0, expected.size()), expected);
        // Parsed before it is compared, since the page may escape the id differently in its JSON;
        // what matters is that the same text comes out.
        QCOMPARE(QJsonDocument::fromJson(sent[expected.size()].toUtf8()).object().value("live").toString(), id);
        QCOMPARE(sent.mid(expected.size() + 1), frames);
        model.setLive(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), expected.size() + 2 + frames.size(), waitMs);
        QCOMPARE(sent.last(), QStringLiteral("{\"live\":null}"));
    }

    void theReceiverPageStandsOnBlack()
    {
        g_logged.clear();
        // Installed before the model makes its page, so that the first note cannot be missed.
        const auto previous = qInstallMessageHandler(keepStreamLog);
        VenueStreamModel model(WebVenuePage::factory());
        auto& page = dynamic_cast<WebVenuePage&>(model.view());
        QTRY_VERIFY_WITH_TIMEOUT(g_logged.contains("page ready"), waitMs);
        model.setLive(QStringLiteral("p1"));
        QTRY_VERIFY_WITH_TIMEOUT(g_logged.contains("live: p1"), waitMs);
        qInstallMessageHandler(previous);

        auto* web = page.widget()->page();
        QCOMPARE(evaluate(web, "document.documentElement.style.getPropertyValue('--ground')"),
                 QStringLiteral("#000000"));
        QCOMPARE(evaluate(web, "getComputedStyle(document.body).backgroundColor"),
                 QStringLiteral("rgb(0, 0, 0)"));
        QCOMPARE(evaluate(web, "getComputedStyle(document.getElementById('a')).backgroundColor"),
                 QStringLiteral("rgb(0, 0, 0)"));
        // The colour the engine puts behind the document, which the styles checked above do not
        // set.
        QCOMPARE(web->backgroundColor(), QColor(Qt::black));
    }
};

ZADIZO_WEBENGINE_TEST_MAIN(TestWebVenuePage)

#include "TestWebVenuePage.moc"
