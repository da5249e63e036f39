/*
 * Drives VenueStreamModel with a fake page, so that neither a web engine nor a socket is needed.
 * The fake writes what the model asks of it into a record, and the test plays the page by calling
 * the hooks the model gave it: loaded, posted and gone. What the model would put on the socket is
 * gathered through its send function. A new model and an emptied record stand ready before each
 * test, which then looks at the scripts and their order, the feed, the sent texts or the log.
 */
#include "Core/TrackingScope.h"
#include "Features/Venue/VenueStreamModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Zadizo;
using Feed = VenueStreamModel::Feed;

namespace {

// The page as the model sees it: what it was asked to load and run, and hooks to answer with.
struct FakePage final : VenuePage
{
    // Kept apart from the page because the model owns the page: the test can still read the record
    // without holding a pointer into the model.
    struct Record
    {
        int made = 0;
        QStringList loads;
        QStringList scripts;
        // The model's own callbacks, stored when the factory runs. They are unset until then, so a
        // test must bring the page into being before it calls one.
        VenuePage::Hooks hooks;
    };
    explicit FakePage(Record& record) : record(record) {}
    void load(const QString& html) override { record.loads.append(html); }
    void run(const QString& script) override { record.scripts.append(script); }
    Record& record;
};

// Built with the model's own jsLiteral, so comparisons with it check which calls are made and in
// what order, not the escaping, which literalsKeepEveryText checks.
QString handleCall(const QString& raw)
{
    return "window.zadizo.handle(" + VenueStreamModel::jsLiteral(raw) + ")";
}

QString liveCall(const QString& id)
{
    return "window.zadizo.live(" + VenueStreamModel::jsLiteral(id) + ")";
}

const QString nullLive = QStringLiteral("window.zadizo.live(null)");

// Log lines of the stream's category, as they would be written.
QStringList g_logged;
// Qt takes a plain function pointer as its message handler, hence the list outside the class.
// Messages of other categories are dropped while this one is installed.
void keepStreamLog(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (QByteArray(context.category) == "live.zadizo.mac.venue-stream")
        g_logged.append(text);
}

} // namespace

class TestVenueStreamModel : public QObject
{
    Q_OBJECT

    FakePage::Record m_page;
    // Declared after m_page, so it is destroyed first: its page holds a reference to that record.
    std::unique_ptr<VenueStreamModel> m_model;
    QStringList m_sent;

    // The factory only runs when the model first needs a page, so right after this call made is
    // still 0 and the hooks are empty.
    void make()
    {
        m_page = {};
        m_sent.clear();
        m_model = std::make_unique<VenueStreamModel>([this](VenuePage::Hooks hooks) {
            ++m_page.made;
            m_page.hooks = std::move(hooks);
            return std::make_unique<FakePage>(m_page);
        });
        m_model->send = [this](const QString& text) { m_sent.append(text); };
    }
    // Asking for the view brings the page into being, and the loaded hook then opens the way for
    // scripts. Whatever the load itself made the model run is cleared, so that a test compares
    // only its own calls.
    void makeReady()
    {
        make();
        m_model->view();
        m_page.hooks.loaded(true);
        m_page.scripts.clear();
    }
    void post(const QString& text) { m_page.hooks.posted(text); }

private Q_SLOTS:
    void init() { make(); }

    void thePageIsMadeOnFirstNeedAndLoadedOnce()
    {
        QCOMPARE(m_page.made, 0);
        // Naming the live presenter needs no page yet; the id is kept and told to the page once it
        // has loaded. A frame does need one, and makes it.
        m_model->setLive(QStringLiteral("p1"));
        QCOMPARE(m_page.made, 0);
        m_model->handle(R"({"type":"ice","iceServers":[]})");
        QCOMPARE(m_page.made, 1);
        QCOMPARE(m_page.loads.size(), 1);
        QVERIFY(m_page.loads[0].contains("window.zadizo"));
        QCOMPARE(&m_model->view(), &m_model->view());
        QCOMPARE(m_page.made, 1);
        QCOMPARE(m_page.loads.size(), 1);
    }

    // The live id is held as one latest value and the frames as a queue. Here p0 gives way to p1,
    // so only p1 is told, and it comes before the three frames although it was set after them.
    void framesWaitForTheLoadBehindTheLiveCall()
    {
        m_model->setLive(QStringLiteral("p0"));
        const QStringList frames{R"({"type":"ice","iceServers":[]})",
                                 R"({"type":"offer","presenterId":"p1"})",
                                 R"({"type":"candidate","presenterId":"p1"})"};
        for (const auto& frame : frames)
            m_model->handle(frame);
        m_model->setLive(QStringLiteral("p1"));
        // A failed load is not ready.
        m_page.hooks.loaded(false);
        QCOMPARE(m_page.scripts, QStringList());
        m_page.hooks.loaded(true);
        QCOMPARE(m_page.scripts, QStringList({liveCall("p1"), handleCall(frames[0]), handleCall(frames[1]),
                                              handleCall(frames[2])}));
        // After the load a frame is run at once. This one is for p2 while p1 is live: the model
        // passes it on and leaves the choice to the page.
        m_model->handle(R"({"type":"offer","presenterId":"p2"})");
        QCOMPARE(m_page.scripts.last(), handleCall(R"({"type":"offer","presenterId":"p2"})"));
    }

    void theLiveCallGoesOnlyOnAChange()
    {
        makeReady();
        m_model->setLive(QStringLiteral("p1"));
        m_model->setLive(QStringLiteral("p1"));
        m_model->setLive(std::nullopt);
        m_model->setLive(std::nullopt);
        QCOMPARE(m_page.scripts, QStringList({liveCall("p1"), nullLive}));
    }

    // Two flags give four feeds: streaming alone is playing, both are stalled, stalled alone is
    // lost, and neither is off. A stalled flag that is absent or null counts as false.
    void theFeedFollowsThePageState_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<Feed>("feed");
        QTest::newRow("playing") << R"({"__state":true,"streaming":true,"stalled":false})" << Feed::playing;
        QTest::newRow("playing, no stalled key") << R"({"__state":true,"streaming":true})" << Feed::playing;
        QTest::newRow("playing, stalled null")
            << R"({"__state":true,"streaming":true,"stalled":null})" << Feed::playing;
        QTest::newRow("stalled") << R"({"__state":true,"streaming":true,"stalled":true})" << Feed::stalled;
        QTest::newRow("lost") << R"({"__state":true,"streaming":false,"stalled":true})" << Feed::lost;
        QTest::newRow("off") << R"({"__state":true,"streaming":false,"stalled":false})" << Feed::off;
        QTest::newRow("off, no stalled key") << R"({"__state":true,"streaming":false})" << Feed::off;
    }
    void theFeedFollowsThePageState()
    {
        QFETCH(QString, message);
        QFETCH(Feed, feed);
        makeReady();
        // Start from a feed unlike the expected one, so each row shows a change.
        post(feed == Feed::lost ? R"({"__state":true,"streaming":true})"
                                : R"({"__state":true,"streaming":false,"stalled":true})");
        post(message);
        QCOMPARE(m_model->feed.peek(), feed);
        // State messages are meant for the model alone and do not reach the socket.
        QCOMPARE(m_sent, QStringList());

        // Reading the feed through the scope makes a later change call the counter. The same state
        // posted twice is no change, so the count stays at 0.
        int notices = 0;
        TrackingScope scope([&] { ++notices; });
        scope.read([&] { return m_model->feed(); });
        post(message);
        QCOMPARE(notices, 0);
        // A new live presenter starts from nothing shown.
        m_model->setLive(QStringLiteral("p9"));
        QCOMPARE(m_model->feed.peek(), Feed::off);
        // The row that is already off sees no change when the presenter does; the other feeds drop
        // to off with a single notice.
        QCOMPARE(notices, feed == Feed::off ? 0 : 1);
    }

    // A marker counts only as a key of the message's own object, and only with a fitting value: a
    // state needs its streaming flag and a note must be text. Everything else goes out exactly as
    // it came, escapes included, even when it is not JSON.
    void otherMessagesGoToTheSocketUnchanged_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("answer")
            << "{\"type\":\"answer\",\"presenterId\":\"p \\\"1\\\"\",\"sdp\":\"v=0\\r\\na=x\\r\\n\"}";
        QTest::newRow("candidate")
            << R"({"type":"candidate","presenterId":"p1","candidate":{"candidate":"c"}})";
        QTest::newRow("state without streaming") << R"({"__state":true,"stalled":true})";
        QTest::newRow("state marker inside a description")
            << R"({"type":"answer","presenterId":"p1","sdp":"a=__state __log"})";
        QTest::newRow("note that is not text") << R"({"__log":42})";
        QTest::newRow("not JSON") << "__state, or so";
    }
    void otherMessagesGoToTheSocketUnchanged()
    {
        QFETCH(QString, message);
        makeReady();
        post(message);
        QCOMPARE(m_sent, QStringList{message});
        QCOMPARE(m_model->feed.peek(), Feed::off);
        // Calling an empty std::function throws, so the model has to look before it sends. The
        // message is dropped and the count stays at 1.
        m_model->send = std::function<void(const QString&)>();
        post(message);
        QCOMPARE(m_sent.size(), 1);
    }

    void notesAreLoggedOneLineEach()
    {
        makeReady();
        g_logged.clear();
        const auto previous = qInstallMessageHandler(keepStreamLog);
        post(R"({"__log":"page ready"})");
        // JSON turns these escapes into a real line feed and a real line separator. The log must
        // show them as escapes again, or one note would spread over several lines.
        post(R"({"__log":"live: a\nb\u2028c"})");
        // Put back before the first check, because a failing QCOMPARE returns from the function
        // and would leave the handler installed.
        qInstallMessageHandler(previous);
        QCOMPARE(g_logged, QStringList({"page ready", "live: a\\nb\\u2028c"}));
        QCOMPARE(m_sent, QStringList());
    }

    // A page whose render process died shows nothing and knows no call: it is loaded again, frames wait for
    // it, and it hears the servers and the live presenter before them.
    void aDeadPageIsLoadedAgain()
    {
        makeReady();
        // This frame is run before the page dies and must be run again afterwards, so the model
        // has to remember it beyond its first use.
        const QString ice = R"({"type":"ice","iceServers":[{"urls":"stun:stun.example.org"}]})";
        m_model->handle(ice);
        m_model->setLive(QStringLiteral("p1"));
        post(R"({"__state":true,"streaming":true})");
        QCOMPARE(m_model->feed.peek(), Feed::playing);
        m_page.scripts.clear();

        m_page.hooks.gone();
        QCOMPARE(m_model->feed.peek(), Feed::off);
        QCOMPARE(m_page.loads.size(), 2);
        QCOMPARE(m_page.loads[1], m_page.loads[0]);
        const QString offer = R"({"type":"offer","presenterId":"p1","sdp":"v=0"})";
        m_model->handle(offer);
        m_model->setLive(QStringLiteral("p2"));
        QCOMPARE(m_page.scripts, QStringList());
        m_page.hooks.loaded(true);
        QCOMPARE(m_page.scripts, QStringList({liveCall("p2"), handleCall(ice), handleCall(offer)}));
        // The same page object is loaded a second time; the factory is not asked for another.
        QCOMPARE(m_page.made, 1);
    }

    void literalsKeepEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "p1";
        QTest::newRow("empty") << "";
        QTest::newRow("quotes") << R"(say "hi" and 'bye')";
        QTest::newRow("backslashes") << "a\\\"b\\\\c\\";
        QTest::newRow("line ends") << "a\nb\rc\r\n\td";
        QTest::newRow("line separators") << QString::fromUtf16(u"a\u2028b\u2029c");
        QTest::newRow("script end") << "</script><script>alert(1)</script><!--";
        QTest::newRow("controls") << QString::fromUtf16(u"\u0000\u0001\u001f\u007f");
        QTest::newRow("beyond the basic plane") << QString::fromUtf16(u"\U0001F3A4 mic");
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "x";
    }
    void literalsKeepEveryText()
    {
        QFETCH(QString, text);
        const QString literal = VenueStreamModel::jsLiteral(text);
        QVERIFY(literal.startsWith('"') && literal.endsWith('"'));
        const QString inner = literal.mid(1, literal.size() - 2);
        // Walks the literal as a script parser would: a backslash takes the next unit with it, so
        // an escaped quote passes, while a bare one would end the literal early.
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const char16_t u = inner[i].unicode();
            QVERIFY2(u >= 0x20 && u != 0x7f && u != 0x2028 && u != 0x2029 && u != '<' && u != '>',
                     qPrintable(literal));
            if (u == '\\')
                ++i;
            else
                QVERIFY2(u != '"', qPrintable(literal));
        }
        // The literal is also JSON, which reads back as the text.
        const auto document = QJsonDocument::fromJson("[" + literal.toUtf8() + "]");
        QVERIFY(document.isArray());
        // A lone surrogate is not valid Unicode and cannot be counted on to survive the way
        // through UTF-8, so for that row only the form of the literal is checked.
        if (!text.contains(QChar(0xd800)))
            QCOMPARE(document.array().at(0).toString(), text);
    }
};

// Nothing here draws, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestVenueStreamModel)
#include "TestVenueStreamModel.moc"
