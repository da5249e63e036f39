/*
 * Turns what UPower says over D-Bus into a PowerReading and keeps the latest one in m_reading. The
 * first read queries on the calling thread unless a refresh has already delivered; after that,
 * D-Bus signals lead through scheduleRefresh to a query on the pool thread, whose result is queued
 * back to applyRefresh. The members are touched only on the object's own thread, since the worker
 * gets copies of the bus and timeout. At most one refresh runs at a time, and changed is emitted
 * when its result differs from the stored reading.
 */
#include "Platform/UPowerSource.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QPointer>

namespace Zadizo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kInterface = QStringLiteral("org.freedesktop.UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint kLinePowerType = 1;

// One blocking call that gives up when the deadline has passed.
std::optional<QList<QVariant>> call(const QDBusConnection& bus, const QString& path, const QString& interface,
                                    const QString& method, const QList<QVariant>& args,
                                    const QDeadlineTimer& deadline)
{
    // All calls of one query share the deadline, so each gets only what the earlier ones left:
    // with 500 ms in total and 200 ms spent, this call may block for about 300 ms.
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return std::nullopt;
    auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = bus.call(message, QDBus::Block, int(left));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::optional<QVariantMap> allProperties(const QDBusConnection& bus, const QString& path,
                                         const QString& interface, const QDeadlineTimer& deadline)
{
    const auto reply = call(bus, path, kProperties, QStringLiteral("GetAll"), {interface}, deadline);
    // A map inside a reply arrives still packed as a QDBusArgument, so it has to be streamed out
    // below; a reply of another shape counts as a failure.
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>())
        return std::nullopt;
    QVariantMap map;
    reply->first().value<QDBusArgument>() >> map;
    return map;
}

// Keeps "unknown" apart from false: a missing key gives an invalid QVariant, which fails the type
// check just as a value of another type does.
std::optional<bool> boolean(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// False also stands for a device list that could not be fetched. Once the deadline has passed, the
// remaining devices fail at once without a call, so the loop still ends promptly.
bool anyLinePowerOnline(const QDBusConnection& bus, const QDeadlineTimer& deadline)
{
    const auto reply = call(bus, kPath, kInterface, QStringLiteral("EnumerateDevices"), {}, deadline);
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>())
        return false;
    QList<QDBusObjectPath> devices;
    reply->first().value<QDBusArgument>() >> devices;
    for (const QDBusObjectPath& device : devices) {
        const auto properties = allProperties(bus, device.path(), kDeviceInterface, deadline);
        // One unreadable device, such as one removed since the listing, must not hide an adapter
        // further down the list.
        if (!properties)
            continue;
        const QVariant type = properties->value(QStringLiteral("Type"));
        if (type.canConvert<uint>() && type.toUInt() == kLinePowerType &&
            boolean(*properties, QStringLiteral("Online")).value_or(false))
            return true;
    }
    return false;
}

} // namespace

UPowerSource::UPowerSource(QDBusConnection bus, std::chrono::milliseconds callTimeout, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_timeout(callTimeout)
{
    // With a single thread, queries can never overlap or deliver their results out of order.
    m_pool.setMaxThreadCount(1);
    // Watch before the first query, so that no change between the two goes unseen.
    m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceAdded"), this,
                  SLOT(onDeviceListChanged()));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceRemoved"), this,
                  SLOT(onDeviceListChanged()));
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &UPowerSource::scheduleRefresh);
}

UPowerSource::~UPowerSource()
{
    // Blocks until a running query ends, which its own deadline bounds. A result already queued to
    // this object is dropped along with it.
    m_pool.waitForDone();
}

PowerReading UPowerSource::read()
{
    if (!m_primed) {
        m_reading = query(m_bus, m_timeout);
        // Set even when the query failed, so at most one read ever blocks; later readings come
        // from applyRefresh.
        m_primed = true;
    }
    return m_reading;
}

PowerReading UPowerSource::query(const QDBusConnection& bus, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    const auto daemon = allProperties(bus, kPath, kInterface, deadline);
    if (!daemon)
        return {};
    PowerReading reading;
    // Without a readable OnBattery, onPower keeps its default. When it is false the devices are
    // not asked at all; when it is true, one line power device that is online still makes onPower
    // true.
    if (const auto onBattery = boolean(*daemon, QStringLiteral("OnBattery")))
        reading.onPower = !*onBattery || anyLinePowerOnline(bus, deadline);
    // lidClosed is filled in only for a machine that reports a lid; otherwise it keeps its
    // default.
    if (boolean(*daemon, QStringLiteral("LidIsPresent")).value_or(false))
        reading.lidClosed = boolean(*daemon, QStringLiteral("LidIsClosed"));
    return reading;
}

void UPowerSource::onPropertiesChanged(const QString& interface, const QVariantMap&, const QStringList&)
{
    // The changed values themselves are ignored, because a reading combines the daemon's
    // properties with those of several devices.
    if (interface == kInterface || interface == kDeviceInterface)
        scheduleRefresh();
}

void UPowerSource::onDeviceListChanged()
{
    scheduleRefresh();
}

void UPowerSource::scheduleRefresh()
{
    // Signals during a running query collapse into one more query: three changes set the same
    // flag, and applyRefresh starts a single follow-up.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    m_refreshAgain = false;
    m_pool.start([bus = m_bus, timeout = m_timeout, self = QPointer<UPowerSource>(this)] {
        PowerReading reading = query(bus, timeout);
        // The destructor waits for this thread, so the object is alive while the call is queued.
        QMetaObject::invokeMethod(
            self.data(),
            [self, reading] {
                if (self)
                    self->applyRefresh(reading);
            },
            Qt::QueuedConnection);
    });
}

void UPowerSource::applyRefresh(PowerReading reading)
{
    // Cleared before scheduleRefresh is called below, which would otherwise only set the flag
    // again and start nothing.
    m_refreshing = false;
    // Compared before the reading is overwritten. The first result counts as a change when no read
    // came before it.
    const bool differs = !m_primed || reading != m_reading;
    m_reading = reading;
    m_primed = true;
    if (m_refreshAgain)
        scheduleRefresh();
    // Emitted last, so that a slot calling read already gets the new reading.
    if (differs)
        Q_EMIT changed();
}

} // namespace Zadizo
