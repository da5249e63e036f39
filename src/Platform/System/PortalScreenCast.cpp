/*
 * Opens a screen cast through the desktop portal over D-Bus and hands back a session that owns it.
 * Most portal methods answer twice: a reply naming a Request object, then that object's Response
 * signal with the decision. One helper coroutine hides this, and opening a cast chains it through
 * creating the session, selecting sources and starting, each step needing the one before. The
 * PipeWire descriptor is fetched last. Leaving early destroys the session object, which closes the
 * session at the portal.
 */
#include "Platform/System/PortalScreenCast.h"

#include "Core/OneShot.h"
#include "Core/SignalAwaiter.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace Zadizo {

const QString PortalScreenCast::service = QStringLiteral("org.freedesktop.portal.Desktop");

namespace {

const QString desktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString createSession = QStringLiteral("CreateSession");
const QString selectSources = QStringLiteral("SelectSources");
const QString startCast = QStringLiteral("Start");
// Bounds the one blocking call here, the property query: 5000 ms is five seconds. Waiting for a
// Response has no such limit, as the host may leave the picker open.
constexpr int propertiesTimeoutMs = 5000;

using Failed = Failure<PortalScreenCast::FailureKind>;

Failed refused(const QString& text)
{
    return Failed{PortalScreenCast::FailureKind::Refused, text};
}

// Tokens only need to be unique within this connection.
QString nextToken()
{
    // The increment comes first, so the first token is zadizo1. Session tokens and request tokens
    // draw on the same counter.
    static std::atomic<int> counter{0};
    return QStringLiteral("zadizo%1").arg(++counter);
}

// One Request object of the portal: the Response it sends once the host or the portal decided. It listens
// before the call is made, at the path the portal derives from our name and the token, so an answer can
// never come before anyone listens.
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        // The portal's codes are 0 for success, 1 for cancelled by the user and 2 for ended in
        // some other way. Starting at 2 makes an answer that was never filled in count as a
        // refusal.
        uint code = 2;
        QVariantMap results;
        // Set only for failures noticed on this side; a Response from the portal leaves it empty.
        QString error;
    };

    PortalRequest(QDBusConnection bus, const QString& token) : m_bus(std::move(bus))
    {
        // The portal builds request paths from the caller's unique name without its colon and with
        // dots turned into underscores. The name :1.42 with token zadizo7 gives
        // /org/freedesktop/portal/desktop/request/1_42/zadizo7.
        QString sender = m_bus.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        listen(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));
        // A portal that leaves the bus answers nothing more.
        m_watcher = new QDBusServiceWatcher(PortalScreenCast::service, m_bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { settle({2, {}, QStringLiteral("The desktop portal went away")}); });
    }

    // Older portals may answer at a path of their own choosing.
    void follow(const QString& path)
    {
        // Normally the portal returns the predicted path, and the subscription made in the
        // constructor stays untouched.
        if (path == m_path || path.isEmpty())
            return;
        m_bus.disconnect(PortalScreenCast::service, m_path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(response(uint, QVariantMap)));
        listen(path);
    }

    // For a method call that itself failed: no Response will follow it, so the waiting coroutine
    // has to be given an answer here.
    void fail(const QString& error) { settle({2, {}, error}); }

    OneShot<Answer>& answer() { return m_answer; }

private Q_SLOTS:
    void response(uint code, const QVariantMap& results) { settle({code, results, {}}); }

private:
    void listen(const QString& path)
    {
        m_path = path;
        // The slot is found by its signature string, so the text in SLOT must change together with
        // the declaration of response().
        m_bus.connect(PortalScreenCast::service, m_path, requestInterface, QStringLiteral("Response"), this,
                      SLOT(response(uint, QVariantMap)));
    }

    void settle(Answer answer) { m_answer.set(std::move(answer)); }

    QDBusConnection m_bus;
    QString m_path;
    QDBusServiceWatcher* m_watcher = nullptr;
    OneShot<Answer> m_answer;
};

// Calls a ScreenCast method that answers through a Request and waits for its Response.
Task<PortalRequest::Answer> ask(QDBusConnection bus, const QString& method, QList<QVariant> arguments,
                                QVariantMap options)
{
    const QString token = nextToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Lives in the coroutine's frame, so it stays subscribed across both waits below. It has to be
    // constructed before the call is sent.
    PortalRequest request(bus, token);
    QDBusMessage call = QDBusMessage::createMethodCall(PortalScreenCast::service, desktopPath,
                                                       screenCastInterface, method);
    // The portal methods called this way take their options last, so they go after whatever the
    // caller passed: for Start that is session, parent window, options.
    arguments << options;
    call.setArguments(arguments);
    QDBusPendingCallWatcher watcher(bus.asyncCall(call));
    // This wait ends with the method's reply, which only names the Request. The decision is
    // awaited at the end, and for Start that lasts as long as the picker is open.
    co_await awaitSignal(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (reply.isError())
        request.fail(reply.error().message());
    else
        request.follow(reply.value().path());
    co_return co_await request.answer();
}

Failed failureOf(const PortalRequest::Answer& answer)
{
    // Expects a code other than 0. Code 1 becomes Cancelled without a text; a portal that left the
    // bus arrives as code 2 with its own text and becomes Refused with that text.
    if (answer.code == 1)
        return Failed{PortalScreenCast::FailureKind::Cancelled, {}};
    return refused(answer.error.isEmpty() ? QStringLiteral("The desktop did not allow sharing the screen")
                                          : answer.error);
}

std::optional<PortalCastSession::Stream> firstStream(const QVariant& streams)
{
    // The list arrives as a still undecoded D-Bus argument, an array of structures holding a node
    // id and a property map. A missing "streams" entry is an invalid variant and ends here.
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument array = streams.value<QDBusArgument>();
    std::optional<PortalCastSession::Stream> first;
    array.beginArray();
    while (!array.atEnd()) {
        quint32 node = 0;
        QVariantMap properties;
        array.beginStructure();
        array >> node >> properties;
        array.endStructure();
        // Later entries are still decoded, because extracting them is what moves the argument on
        // to the array's end; only the first is kept.
        if (first)
            continue;
        PortalCastSession::Stream stream;
        stream.nodeId = node;
        stream.sourceType = properties.value(QStringLiteral("source_type")).toUInt();
        const QVariant size = properties.value(QStringLiteral("size"));
        // The size is optional. Without it the stream keeps a default QSize, which is invalid
        // rather than 0 by 0.
        if (size.canConvert<QDBusArgument>()) {
            const QDBusArgument pair = size.value<QDBusArgument>();
            int width = 0, height = 0;
            pair.beginStructure();
            pair >> width >> height;
            pair.endStructure();
            stream.size = QSize(width, height);
        }
        first = stream;
    }
    array.endArray();
    return first;
}

} // namespace

PortalCastSession::PortalCastSession(QDBusConnection bus, QString handle)
    : m_bus(std::move(bus)), m_handle(std::move(handle))
{
    m_bus.connect(PortalScreenCast::service, m_handle, sessionInterface, QStringLiteral("Closed"), this,
                  SLOT(portalClosed(QVariantMap)));
}

PortalCastSession::~PortalCastSession()
{
    // Tells the portal first, then closes the PipeWire descriptor if it is still here. After
    // takeRemote() the member is -1 and the descriptor belongs to whoever took it.
    close();
    if (m_remote >= 0)
        ::close(m_remote);
}

void PortalCastSession::close()
{
    // Whichever comes first, this or portalClosed(), sets the flag and the other does nothing. So
    // no Close goes to a session the portal has already ended, and our own closing is never
    // reported as the portal's.
    if (std::exchange(m_closed, true))
        return;
    m_bus.disconnect(PortalScreenCast::service, m_handle, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(portalClosed(QVariantMap)));
    m_bus.asyncCall(QDBusMessage::createMethodCall(PortalScreenCast::service, m_handle, sessionInterface,
                                                   QStringLiteral("Close")));
}

void PortalCastSession::portalClosed(const QVariantMap&)
{
    if (std::exchange(m_closed, true))
        return;
    // Emitted last and with m_closed already set, so a slot that calls close() sends nothing to
    // the portal.
    Q_EMIT closedByPortal();
}

std::optional<PortalScreenCast::Capabilities> PortalScreenCast::capabilities(const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    // GetAll brings the version and both bit masks in one round trip.
    QDBusMessage call = QDBusMessage::createMethodCall(service, desktopPath,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << screenCastInterface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, propertiesTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariantMap properties;
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    // This property decides whether there is a usable screen cast interface. The other two may be
    // missing and then read as 0, which makes open() leave out the options that depend on them.
    if (!properties.contains(QStringLiteral("AvailableSourceTypes")))
        return std::nullopt;
    return Capabilities{properties.value(QStringLiteral("version")).toUInt(),
                        properties.value(QStringLiteral("AvailableSourceTypes")).toUInt(),
                        properties.value(QStringLiteral("AvailableCursorModes")).toUInt()};
}

Task<PortalScreenCast::Outcome> PortalScreenCast::open(QDBusConnection bus, Capabilities capabilities,
                                                       quint32 sourceTypes)
{
    // GCC 12 cannot keep string literals or braced lists inside a co_await's expression: named values only.
    const QVariantMap creation{{QStringLiteral("session_handle_token"), nextToken()}};
    const PortalRequest::Answer created = co_await ask(bus, createSession, {}, creation);
    if (created.code != 0)
        co_return failureOf(created);
    // The results carry the handle as a string, while the later methods want an object path, hence
    // the conversions below.
    const QString handle = created.results.value(QStringLiteral("session_handle")).toString();
    if (handle.isEmpty())
        co_return refused(QStringLiteral("The desktop portal gave no session"));
    // From here on, leaving without a cast closes the session again.
    auto session = std::make_shared<PortalCastSession>(bus, handle);

    // Ask only for what the portal offers; one that offers none of the kinds still gets asked, and says no.
    const quint32 offered = sourceTypes & capabilities.sourceTypes;
    // With 3 wanted (monitor and window) and 1 offered, 1 is sent. With 2 wanted and 1 offered the
    // overlap is 0, so 2 is sent as it stands. The values must stay unsigned 32-bit, since D-Bus
    // checks option types.
    QVariantMap selection{{QStringLiteral("types"), QVariant::fromValue(offered ? offered : sourceTypes)},
                          {QStringLiteral("multiple"), false}};
    // The modes are bits: 3 contains Embedded (2) and sends the option, 1 does not and leaves the
    // choice to the portal.
    if (capabilities.cursorModes & Embedded)
        selection.insert(QStringLiteral("cursor_mode"), QVariant::fromValue(quint32(Embedded)));
    // The option exists from version 4 of the interface on; 0 asks the portal not to keep the
    // permission.
    if (capabilities.version >= 4)
        selection.insert(QStringLiteral("persist_mode"), QVariant::fromValue(quint32(0)));
    const QList<QVariant> onSession{QVariant::fromValue(QDBusObjectPath(handle))};
    const PortalRequest::Answer selected = co_await ask(bus, selectSources, onSession, selection);
    if (selected.code != 0)
        co_return failureOf(selected);

    const QList<QVariant> noParentWindow{QVariant::fromValue(QDBusObjectPath(handle)), QString()};
    const PortalRequest::Answer started = co_await ask(bus, startCast, noParentWindow, QVariantMap());
    if (started.code != 0)
        co_return failureOf(started);
    const std::optional<PortalCastSession::Stream> stream = firstStream(started.results.value(QStringLiteral("streams")));
    // Start can succeed and still bring no readable stream; without a node there is nothing to
    // show, so it counts as a refusal.
    if (!stream)
        co_return refused(QStringLiteral("The desktop portal shares nothing"));
    session->m_stream = *stream;

    // This method returns its descriptor directly in the reply, not through a Request, so it does
    // not go through ask(). It is valid only for a session that has been started.
    QDBusMessage remote = QDBusMessage::createMethodCall(service, desktopPath, screenCastInterface,
                                                         QStringLiteral("OpenPipeWireRemote"));
    remote << QVariant::fromValue(QDBusObjectPath(handle)) << QVariantMap();
    QDBusPendingCallWatcher watcher(bus.asyncCall(remote));
    co_await awaitSignal(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusUnixFileDescriptor> descriptor = watcher;
    if (descriptor.isError() || !descriptor.value().isValid())
        co_return refused(descriptor.error().message());
    // The reply's copy closes with it.
    session->m_remote = ::fcntl(descriptor.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    // Duplicating fails when, for instance, the process has no descriptors left. The session is
    // then dropped, which also ends the cast that had already started.
    if (session->m_remote < 0)
        co_return refused(QStringLiteral("The PipeWire remote could not be kept"));
    co_return session;
}

} // namespace Zadizo

#include "PortalScreenCast.moc"
