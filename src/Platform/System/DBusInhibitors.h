#pragma once

#include "Platform/System/Inhibitors.h"

#include <QDBusConnection>

#include <memory>

namespace Zadizo {

struct DBusInhibitorState;

// Sleep and the lid through logind's block inhibitors on the system bus, blanking through the desktop's
// org.freedesktop.ScreenSaver on the session bus. Calls are asynchronous: a hold starts when the service
// answers, and a hold dropped before that is released as soon as the answer comes. A service that cannot
// be reached is one warning in the keep-awake log, repeated only after it has answered again.
class DBusInhibitors final : public Inhibitors
{
public:
    explicit DBusInhibitors(QDBusConnection system = QDBusConnection::systemBus(),
                            QDBusConnection session = QDBusConnection::sessionBus());
    ~DBusInhibitors() override;

    std::unique_ptr<InhibitHold> hold(Inhibit what, const QString& reason) override;

    // The application's name as logind and the screen saver list it.
    static const QString who;

private:
    std::shared_ptr<DBusInhibitorState> m_state;
};

} // namespace Zadizo
