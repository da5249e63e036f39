/*
 * Keeps the computer awake by asking logind on the system bus and the screen saver on the session
 * bus for inhibitors. Each request becomes a hold object whose lifetime is the inhibition:
 * creating it sends the call without waiting, and destroying it releases what was granted. The
 * logind hold releases by closing a file descriptor, the screen saver hold by sending back a
 * cookie. Either may be destroyed before its answer comes, and each handles that case in its own
 * way. The holds share the bus connections and the warning flags through one state object.
 */
#include "Platform/System/DBusInhibitors.h"

#include "Core/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace Zadizo {

const QString DBusInhibitors::who = QStringLiteral("Zadizo");

// Shared by the holds, which may outlive the inhibitors that made them.
struct DBusInhibitorState
{
    QDBusConnection system;
    QDBusConnection session;
    bool logindWarned = false;
    bool screenSaverWarned = false;

    // Logs only the first failure of a row: the flag stays set until a successful answer clears
    // it, after which a new failure is logged again.
    static void failed(bool& warned, const char* service, const QDBusError& error)
    {
        if (std::exchange(warned, true))
            return;
        qCWarning(venueAwakeLog,
                  "%s did not answer, so the computer may sleep or blank while the event shows: %s", service,
                  qPrintable(error.message()));
    }
};

namespace {

constexpr int callTimeoutMs = 10000;
const char* const logind = "logind";
const char* const screenSaver = "The screen saver";

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

using State = std::shared_ptr<DBusInhibitorState>;

// A logind inhibitor lives as long as any copy of its descriptor: this one is the only one kept.
class LogindHold final : public InhibitHold
{
public:
    // The call is asynchronous, so the inhibitor is not in force yet when the constructor returns,
    // but only once logind has answered.
    LogindHold(State state, const QString& what, const QString& reason) : m_state(std::move(state))
    {
        auto call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        call << what << DBusInhibitors::who << reason << QStringLiteral("block");
        m_pending = std::make_unique<QDBusPendingCallWatcher>(m_state->system.asyncCall(call, callTimeoutMs));
        // The lambda may use this because the hold owns the watcher: destroying the hold first
        // destroys the watcher and the connection with it.
        QObject::connect(m_pending.get(), &QDBusPendingCallWatcher::finished, [this] { answered(); });
    }

    // Dropping an unanswered call drops its answer, and the descriptor in it, when it comes.
    ~LogindHold() override
    {
        // Closing the last copy is what tells logind to lift the inhibitor; no further call is
        // needed.
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }

private:
    void answered()
    {
        {
            // The inner scope ends the reply's life, and with it its reference to the descriptor,
            // before the watcher is let go.
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *m_pending;
            if (reply.isError() || !reply.value().isValid()) {
                DBusInhibitorState::failed(m_state->logindWarned, logind, reply.error());
            } else {
                // The reply closes its own descriptor when it goes, so a duplicate is needed.
                // Close-on-exec keeps it out of programs started later, which would otherwise
                // prolong the inhibitor by holding a copy.
                m_descriptor = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                m_state->logindWarned = false;
            }
        }
        // The answer's own copies of the descriptor go with the watcher.
        m_pending.release()->deleteLater();
    }

    State m_state;
    std::unique_ptr<QDBusPendingCallWatcher> m_pending;
    int m_descriptor = -1;
};

void unInhibit(const QDBusConnection& bus, uint cookie)
{
    auto call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                               QStringLiteral("UnInhibit"));
    call << cookie;
    // send() is not const, so it is called on a copy, which refers to the same bus connection. It
    // queues the message and waits for no answer.
    QDBusConnection(bus).send(call);
}

class ScreenSaverHold final : public InhibitHold
{
public:
    ScreenSaverHold(State state, const QString& reason) : m_state(std::move(state))
    {
        auto call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                   QStringLiteral("Inhibit"));
        call << DBusInhibitors::who << reason;
        m_pending =
            std::make_unique<QDBusPendingCallWatcher>(m_state->session.asyncCall(call, callTimeoutMs));
        QObject::connect(m_pending.get(), &QDBusPendingCallWatcher::finished, [this] { answered(); });
    }

    ~ScreenSaverHold() override
    {
        // A granted cookie is given back by its number. The optional tells "none granted" from a
        // cookie of 0.
        if (m_cookie) {
            unInhibit(m_state->session, *m_cookie);
            return;
        }
        // No cookie and no watcher means the call was answered with an error, so there is nothing
        // to release.
        if (!m_pending)
            return;
        // Still unanswered: release the cookie once it comes.
        QDBusPendingCallWatcher* pending = m_pending.release();
        // The first connection calls answered() on this hold, which is about to be gone, so it
        // must be cut before the watcher outlives it.
        QObject::disconnect(pending, nullptr, nullptr, nullptr);
        // From here the watcher owns itself and deletes itself after the answer. The lambda
        // carries its own copy of the bus, since the hold's state pointer goes with the hold.
        QObject::connect(pending, &QDBusPendingCallWatcher::finished, pending,
                         [pending, bus = m_state->session] {
                             const QDBusPendingReply<uint> reply = *pending;
                             if (!reply.isError())
                                 unInhibit(bus, reply.value());
                             pending->deleteLater();
                         });
    }

private:
    void answered()
    {
        {
            const QDBusPendingReply<uint> reply = *m_pending;
            if (reply.isError()) {
                DBusInhibitorState::failed(m_state->screenSaverWarned, screenSaver, reply.error());
            } else {
                m_cookie = reply.value();
                m_state->screenSaverWarned = false;
            }
        }
        // The watcher is still emitting finished, so it is deleted on a later turn of the event
        // loop. The release also leaves m_pending empty, by which the destructor knows that no
        // answer is outstanding.
        m_pending.release()->deleteLater();
    }

    State m_state;
    std::unique_ptr<QDBusPendingCallWatcher> m_pending;
    std::optional<uint> m_cookie;
};

} // namespace

// The holds take a share of this state, so the connections and flags last until the last of them
// is gone.
DBusInhibitors::DBusInhibitors(QDBusConnection system, QDBusConnection session)
    : m_state(std::make_shared<DBusInhibitorState>(DBusInhibitorState{std::move(system), std::move(session)}))
{
}

DBusInhibitors::~DBusInhibitors() = default;

std::unique_ptr<InhibitHold> DBusInhibitors::hold(Inhibit what, const QString& reason)
{
    switch (what) {
    case Inhibit::sleepAndIdle:
        // logind takes a colon-separated list, so one descriptor covers both sleep and idle.
        return std::make_unique<LogindHold>(m_state, QStringLiteral("sleep:idle"), reason);
    case Inhibit::lidSwitch:
        return std::make_unique<LogindHold>(m_state, QStringLiteral("handle-lid-switch"), reason);
    case Inhibit::screenBlank:
        return std::make_unique<ScreenSaverHold>(m_state, reason);
    }
    // Reached only by a value outside the enumerators handled above.
    return nullptr;
}

} // namespace Zadizo
