#pragma once

#include "Core/Result.h"
#include "Core/Task.h"

#include <QDBusConnection>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace Zadizo {

// One screen cast the host allowed through the desktop portal: the portal's session, the PipeWire node that
// carries the picture and the PipeWire remote to read it from. Closing the session, or dropping the last
// reference to it, ends the cast on the desktop's side.
class PortalCastSession : public QObject
{
    Q_OBJECT

public:
    struct Stream
    {
        quint32 nodeId = 0;
        // As the compositor lays it out; the frames carry their own pixel size.
        QSize size;
        // Monitor (1) or window (2).
        quint32 sourceType = 0;
    };

    PortalCastSession(QDBusConnection bus, QString handle);
    ~PortalCastSession() override;

    const QString& handle() const { return m_handle; }
    const Stream& stream() const { return m_stream; }
    // The PipeWire remote's descriptor, once; -1 afterwards.
    int takeRemote() { return std::exchange(m_remote, -1); }

    // Asks the portal to close the session; once, without waiting.
    void close();

Q_SIGNALS:
    // The portal closed the session itself: the host stopped sharing from the desktop.
    void closedByPortal();

private Q_SLOTS:
    void portalClosed(const QVariantMap& details);

private:
    friend class PortalScreenCast;

    QDBusConnection m_bus;
    QString m_handle;
    Stream m_stream;
    int m_remote = -1;
    bool m_closed = false;
};

// The desktop portal's ScreenCast interface on the session bus: its dialog is the system's picker, and what
// the host picks arrives as a PipeWire stream.
class PortalScreenCast
{
public:
    enum SourceType : quint32 { Monitor = 1, Window = 2 };
    enum CursorMode : quint32 { Hidden = 1, Embedded = 2, Metadata = 4 };

    struct Capabilities
    {
        quint32 version = 0;
        quint32 sourceTypes = 0;
        quint32 cursorModes = 0;
    };

    enum class FailureKind { Cancelled, Refused };
    using Outcome = Result<std::shared_ptr<PortalCastSession>, Failure<FailureKind>>;

    static const QString service;

    // What the bus's portal offers; nothing when there is no screen cast portal on it. Waits for the answer,
    // which may start the portal.
    static std::optional<Capabilities> capabilities(const QDBusConnection& bus);

    // CreateSession, SelectSources (one source of the given types, the cursor drawn in when the portal can,
    // nothing remembered for next time), Start (the portal's picker) and OpenPipeWireRemote. Cancelled when
    // the host closed the picker; refused when the portal said no or went away.
    static Task<Outcome> open(QDBusConnection bus, Capabilities capabilities, quint32 sourceTypes);
};

} // namespace Zadizo
