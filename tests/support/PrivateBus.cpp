/*
 * Runs a private dbus-daemon in a temporary directory and starts python-dbusmock processes that
 * take it for the system bus. The constructor leaves the address empty when the daemon does not
 * come up, which is what isRunning() reports, so check that before connecting or starting mocks.
 */
#include "PrivateBus.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <QTest>

namespace Zadizo::Test {

namespace {

// No service directories: nothing can be started on demand, so an absent service stays absent.
const char* const kConfig =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus()
{
    QFile config(m_dir.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write(QString::fromUtf8(kConfig).arg(m_dir.path()).toUtf8());
    config.close();
    // Without forking, the daemon stays our child, so terminate() reaches it. It prints its
    // address to standard output, where the constructor reads it.
    m_daemon.start("dbus-daemon", {"--nofork", "--print-address", "--config-file=" + config.fileName()});
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        return;
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    m_connectionName = "private-bus-" + m_address;
}

PrivateBus::~PrivateBus()
{
    // Mocks go first, while their bus still runs; the daemon is last.
    stopMocks();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QDBusConnection PrivateBus::connection() const
{
    // Qt keeps connections by name, so later calls get the one already open.
    return QDBusConnection::connectToBus(m_address, m_connectionName);
}

bool PrivateBus::startMock(const QString& templateName, const QString& busName, const QString& parametersJson)
{
    auto mock = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    // With --system, dbusmock connects to the address in this variable, not to the machine's real
    // system bus.
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", m_address);
    mock->setProcessEnvironment(environment);
    mock->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock->setStandardOutputFile(QProcess::nullDevice());
    QStringList args{"-m", "dbusmock", "--system", "--template", templateName};
    if (!parametersJson.isEmpty())
        args << "--parameters" << parametersJson;
    // Debian's interpreter: the first python3 on PATH may lack dbusmock.
    mock->start("/usr/bin/python3", args);
    if (!mock->waitForStarted())
        return false;
    // Stored before the wait, so a mock that never takes its name is still ended by stopMocks().
    m_mocks.push_back(std::move(mock));
    auto* bus = connection().interface();
    return QTest::qWaitFor([&] { return bus->isServiceRegistered(busName).value(); }, 15000);
}

void PrivateBus::stopMocks()
{
    for (auto& mock : m_mocks) {
        mock->terminate();
        mock->waitForFinished();
    }
    m_mocks.clear();
}

} // namespace Zadizo::Test
