/*
 * Carries signalling frames into the receiver page and the page's answers back out. Frames enter
 * through `handle`, which makes the page if needed and runs them as script calls, or queues them
 * until `loaded` reports success. Text the page posts comes to `receive`, which keeps state
 * reports and log notes for itself and hands the rest to `send`. `m_ready` decides between running
 * and queueing; when the page goes, `pageGone` resets it and loads the same page text again.
 */
#include "VenueStreamModel.h"

#include "Core/Logging.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <utility>

namespace Zadizo {

namespace {

void assertMainThread()
{
    Q_ASSERT_X(!QCoreApplication::instance() ||
                   QThread::currentThread() == QCoreApplication::instance()->thread(),
               "VenueStreamModel", "page callback off the main thread");
}

const QString& pageText()
{
    // Read once and kept for the process, since a reload uses the same text; a resource that
    // cannot be opened ends the program.
    static const QString text = [] {
        QFile file(QStringLiteral(":/venue/ReceiverPage.html"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The venue's receiver page is missing from the resources");
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

std::optional<QJsonObject> jsonObject(const QString& text)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A state message: "streaming" is required, "stalled" may be missing (or null).
std::optional<VenueStreamModel::Feed> decodeState(const QString& text)
{
    const auto object = jsonObject(text);
    if (!object)
        return std::nullopt;
    const auto streaming = object->value(QLatin1String("streaming"));
    const auto stalledValue = object->value(QLatin1String("stalled"));
    if (!streaming.isBool() ||
        !(stalledValue.isBool() || stalledValue.isUndefined() || stalledValue.isNull()))
        return std::nullopt;
    const bool stalled = stalledValue.toBool(false);
    using Feed = VenueStreamModel::Feed;
    // The two flags give four feeds: a frozen picture within its hold still counts as streaming,
    // so both set is `stalled`, while stalled without streaming is `lost`.
    if (streaming.toBool())
        return stalled ? Feed::stalled : Feed::playing;
    return stalled ? Feed::lost : Feed::off;
}

std::optional<QString> decodeNote(const QString& text)
{
    const auto object = jsonObject(text);
    if (!object)
        return std::nullopt;
    const auto note = object->value(QLatin1String("__log"));
    if (!note.isString())
        return std::nullopt;
    return note.toString();
}

bool isIceFrame(const QString& raw)
{
    // The plain text search spares frames without the word a JSON parse; the parse then rules out
    // those that merely contain it elsewhere.
    if (!raw.contains(QLatin1String("\"ice\"")))
        return false;
    const auto object = jsonObject(raw);
    return object && object->value(QLatin1String("type")).toString() == QLatin1String("ice");
}

QString escaped(char16_t unit)
{
    return QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
}

// A note is one log line, whatever ids it carries.
QString oneLine(const QString& note)
{
    QString line;
    line.reserve(note.size());
    for (const QChar c : note) {
        const char16_t u = c.unicode();
        if (u == '\n')
            line += QLatin1String("\\n");
        else if (u == '\r')
            line += QLatin1String("\\r");
        else if ((u < 0x20 && u != '\t') || u == 0x85 || u == 0x2028 || u == 0x2029)
            line += escaped(u);
        else
            line += c;
    }
    return line;
}

} // namespace

VenueStreamModel::VenueStreamModel(VenuePageFactory makePage) : m_makePage(std::move(makePage)) {}

VenueStreamModel::~VenueStreamModel() = default;

VenuePage& VenueStreamModel::view()
{
    if (!m_webView) {
        // The hooks capture `this`, which stays put because the model cannot be copied or moved.
        // The page is stored before `load` is called, since the hooks work through `m_webView`.
        m_webView = m_makePage(VenuePage::Hooks{
            .loaded = [this](bool ok) { loaded(ok); },
            .posted = [this](const QString& text) { receive(text); },
            .gone = [this] { pageGone(); },
        });
        m_webView->load(pageText());
    }
    return *m_webView;
}

void VenueStreamModel::handle(const QString& raw)
{
    view();
    // Remembered even while it is also queued, so a page loaded again later can be given the
    // newest servers.
    if (isIceFrame(raw))
        m_lastIce = raw;
    if (m_ready)
        deliver(raw);
    else
        m_queued.append(raw);
}

void VenueStreamModel::setLive(const std::optional<QString>& id)
{
    // Setting the same id again must not reset the feed to off while its picture plays.
    if (id == m_live)
        return;
    m_live = id;
    feed = Feed::off;
    // Before the page is ready only the id is kept; `loaded` sends it.
    if (m_webView && m_ready)
        sendLive();
}

void VenueStreamModel::loaded(bool ok)
{
    assertMainThread();
    if (!ok)
        return;
    m_ready = true;
    // The live call reaches the page before the frames that waited for it.
    sendLive();
    for (const QString& raw : std::exchange(m_queued, {}))
        deliver(raw);
}

void VenueStreamModel::receive(const QString& text)
{
    assertMainThread();
    if (text.contains(QLatin1String("__state"))) {
        // Text that has the marker but does not decode is tried as a note and otherwise forwarded
        // like an answer.
        if (const auto state = decodeState(text)) {
            feed = *state;
            return;
        }
    }
    if (text.contains(QLatin1String("__log"))) {
        if (const auto note = decodeNote(text)) {
            qCInfo(venueStreamLog).noquote() << oneLine(*note);
            return;
        }
    }
    if (const auto& forward = send.peek())
        forward(text);
}

// The calls the dead page had are gone with it; the presenters call again, and the page loaded afresh
// needs the servers and the live presenter before their offers.
void VenueStreamModel::pageGone()
{
    assertMainThread();
    feed = Feed::off;
    // A page that was not ready has been given no frames, so its queue is kept whole for the next
    // load. After a ready one only the last ice frame is queued, and `m_live` stays for `loaded`
    // to send ahead of it.
    if (m_ready) {
        m_ready = false;
        m_queued.clear();
        if (m_lastIce)
            m_queued.append(*m_lastIce);
    }
    m_webView->load(pageText());
}

void VenueStreamModel::deliver(const QString& raw)
{
    m_webView->run(QLatin1String("window.zadizo.handle(") + jsLiteral(raw) + QLatin1Char(')'));
}

void VenueStreamModel::sendLive()
{
    m_webView->run(QLatin1String("window.zadizo.live(") +
                   (m_live ? jsLiteral(*m_live) : QStringLiteral("null")) + QLatin1Char(')'));
}

QString VenueStreamModel::jsLiteral(const QString& text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            literal += c;
            literal += text[++i];
        } else if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == '<' || u == '>' ||
                   c.isSurrogate()) {
            // Line ends would end the script's line, '<' could close the script element, and a lone half of
            // a surrogate pair would not survive the trip as UTF-8.
            literal += escaped(u);
        } else {
            literal += c;
        }
    }
    literal += QLatin1Char('"');
    return literal;
}

} // namespace Zadizo
