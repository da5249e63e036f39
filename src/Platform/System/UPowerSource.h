#pragma once

#include "Platform/System/PowerSource.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <functional>

class QDBusMessage;
class QDBusServiceWatcher;
class QTimer;

namespace Zadizo {

// UPower on the system bus. An asynchronous query starts at once; a read before its answer asks UPower
// directly, bounded by the call timeout. After that reads answer from a copy that an asynchronous query
// renews whenever UPower reports a change or comes and goes, and every retryDelay while a query fails.
class UPowerSource final : public PowerSource
{
    Q_OBJECT
public:
    explicit UPowerSource(QDBusConnection bus = QDBusConnection::systemBus(),
                          std::chrono::milliseconds callTimeout = std::chrono::milliseconds(500),
                          std::chrono::milliseconds retryDelay = std::chrono::seconds(5),
                          QObject* parent = nullptr);
    ~UPowerSource() override;

    PowerReading read() override;

    // One query of UPower on the calling thread; the whole query gives up after timeout.
    static PowerReading query(const QDBusConnection& bus, std::chrono::milliseconds timeout);

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);
    void onDeviceListChanged();

private:
    void scheduleRefresh();
    void askDevices(const QVariantMap& daemon, const QDBusMessage& enumeration);
    void whenAnswered(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done);
    // `answered`: UPower replied; a query that failed or timed out is asked again after the retry delay.
    void applyRefresh(PowerReading reading, bool answered = true);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_retryDelay;
    QTimer* m_retry = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    PowerReading m_reading;
    bool m_primed = false;
    bool m_refreshing = false;
    // A change came while a refresh ran: that refresh may have missed it.
    bool m_refreshAgain = false;
};

} // namespace Zadizo
