#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace Zadizo::Test {

// A D-Bus daemon of the test's own, with no activatable services, and the mocks the test starts on it.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    // A connection of this process to the bus.
    QDBusConnection connection() const;

    // Starts a dbusmock template as if on the system bus; true once its name is on the bus.
    bool startMock(const QString& templateName, const QString& busName, const QString& parametersJson = {});
    void stopMocks();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_connectionName;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
};

} // namespace Zadizo::Test
