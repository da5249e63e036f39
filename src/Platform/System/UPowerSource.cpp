/*
 * Reports external power and lid state from UPower over D-Bus, out of a cached reading. Reading
 * blocks only while nothing is cached yet; after that, asynchronous refreshes keep the cache
 * current, set off by property signals, device changes, the service changing owner or a retry
 * timer. A refresh asks the daemon, then its devices if it says it is on battery, and ends by
 * storing the result and signalling a difference. One refresh runs at a time, and requests made
 * meanwhile are merged into one more.
 */
#include "Platform/System/UPowerSource.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTimer>

namespace Zadizo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kInterface = QStringLiteral("org.freedesktop.UPower");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint kLinePowerType = 1;

QDBusMessage methodCall(const QString& path, const QString& interface, const QString& method,
                        const QList<QVariant>& args)
{
    auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    return message;
}

QVariantMap mapOf(const QVariant& argument)
{
    // Anything but an undecoded D-Bus map gives an empty map, whose missing keys later read as
    // "cannot tell".
    QVariantMap map;
    if (argument.canConvert<QDBusArgument>())
        argument.value<QDBusArgument>() >> map;
    return map;
}

QList<QDBusObjectPath> pathsOf(const QVariant& argument)
{
    QList<QDBusObjectPath> paths;
    if (argument.canConvert<QDBusArgument>())
        argument.value<QDBusArgument>() >> paths;
    return paths;
}

// One blocking call that gives up when the deadline has passed.
std::optional<QList<QVariant>> call(const QDBusConnection& bus, const QString& path, const QString& interface,
                                    const QString& method, const QList<QVariant>& args,
                                    const QDeadlineTimer& deadline)
{
    // Each call gets only what is left of the shared time: after 200 of 500 ms the next may take
    // 300. Once the time is up, no call is sent.
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return std::nullopt;
    const QDBusMessage reply = bus.call(methodCall(path, interface, method, args), QDBus::Block, int(left));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::optional<QVariantMap> allProperties(const QDBusConnection& bus, const QString& path,
                                         const QString& interface, const QDeadlineTimer& deadline)
{
    const auto reply = call(bus, path, kProperties, QStringLiteral("GetAll"), {interface}, deadline);
    // The type is checked here because mapOf() alone could not tell an unreadable reply from an
    // empty map.
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>())
        return std::nullopt;
    return mapOf(reply->first());
}

std::optional<bool> boolean(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    // Strict on purpose: toBool() would turn a missing key into false, and callers need to tell
    // false from unknown.
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

bool isOnlineLinePower(const QVariantMap& device)
{
    const QVariant type = device.value(QStringLiteral("Type"));
    return type.canConvert<uint>() && type.toUInt() == kLinePowerType &&
           boolean(device, QStringLiteral("Online")).value_or(false);
}

// The daemon's properties, and whether a line-power device is online (asked only when on battery).
PowerReading readingFrom(const QVariantMap& daemon, bool linePowerOnline)
{
    PowerReading reading;
    // On battery with an adapter online gives true, on battery without one gives false, and a
    // missing OnBattery leaves the field empty.
    if (const auto onBattery = boolean(daemon, QStringLiteral("OnBattery")))
        reading.onPower = !*onBattery || linePowerOnline;
    // Without a lid the field stays empty instead of saying "open".
    if (boolean(daemon, QStringLiteral("LidIsPresent")).value_or(false))
        reading.lidClosed = boolean(daemon, QStringLiteral("LidIsClosed"));
    return reading;
}

bool needsDevices(const QVariantMap& daemon)
{
    // Devices matter only on battery: a false OnBattery already means external power, and a
    // missing one leaves the answer empty whatever the devices say.
    return boolean(daemon, QStringLiteral("OnBattery")).value_or(false);
}

bool anyLinePowerOnline(const QDBusConnection& bus, const QDeadlineTimer& deadline)
{
    const auto reply = call(bus, kPath, kInterface, QStringLiteral("EnumerateDevices"), {}, deadline);
    if (!reply || reply->isEmpty())
        return false;
    // Stops at the first adapter that is online. A device that does not answer is passed over, and
    // once the deadline has passed the remaining ones fail at once, so the result is then false.
    for (const QDBusObjectPath& device : pathsOf(reply->first())) {
        const auto properties = allProperties(bus, device.path(), kDeviceInterface, deadline);
        if (properties && isOnlineLinePower(*properties))
            return true;
    }
    return false;
}

} // namespace

UPowerSource::UPowerSource(QDBusConnection bus, std::chrono::milliseconds callTimeout,
                           std::chrono::milliseconds retryDelay, QObject* parent)
    : PowerSource(parent), m_bus(std::move(bus)), m_timeout(callTimeout), m_retryDelay(retryDelay)
{
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &UPowerSource::scheduleRefresh);
    // Watch before the first query, so that no change between the two goes unseen.
    m_bus.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    // An adapter may appear or vanish as a device without the daemon's own properties changing.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceAdded"), this,
                  SLOT(onDeviceListChanged()));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceRemoved"), this,
                  SLOT(onDeviceListChanged()));
    // An owner change covers UPower starting, stopping and being restarted, each of which can make
    // the cached reading stale.
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &UPowerSource::scheduleRefresh);
    // Most often the answer is in before anyone reads.
    scheduleRefresh();
}

UPowerSource::~UPowerSource() = default;

PowerReading UPowerSource::read()
{
    // True only until the first refresh or query has finished. The flag is set even if the query
    // failed, so reading blocks at most once; the refresh begun in the constructor then replaces
    // an empty result.
    if (!m_primed) {
        m_reading = query(m_bus, m_timeout);
        m_primed = true;
    }
    return m_reading;
}

PowerReading UPowerSource::query(const QDBusConnection& bus, std::chrono::milliseconds timeout)
{
    // One deadline spans the daemon call and all device calls, so the timeout limits the whole
    // query and not each call.
    const QDeadlineTimer deadline(timeout);
    const auto daemon = allProperties(bus, kPath, kInterface, deadline);
    if (!daemon)
        return {};
    return readingFrom(*daemon, needsDevices(*daemon) && anyLinePowerOnline(bus, deadline));
}

void UPowerSource::onPropertiesChanged(const QString& interface, const QVariantMap&, const QStringList&)
{
    // The subscription names no object path, so changes on the daemon and on its devices both
    // arrive here. The changed values are ignored, since a refresh asks for everything again.
    if (interface == kInterface || interface == kDeviceInterface)
        scheduleRefresh();
}

void UPowerSource::onDeviceListChanged()
{
    scheduleRefresh();
}

void UPowerSource::scheduleRefresh()
{
    // Five signals during a running refresh lead to one further refresh, not five.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    m_refreshAgain = false;
    whenAnswered(methodCall(kPath, kProperties, QStringLiteral("GetAll"), {kInterface}),
                 [this](const QDBusMessage& reply) {
                     // A failed daemon call clears the reading to unknown instead of keeping the
                     // old one.
                     if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                         return applyRefresh({}, false);
                     const QVariantMap daemon = mapOf(reply.arguments().first());
                     if (!needsDevices(daemon))
                         return applyRefresh(readingFrom(daemon, false));
                     whenAnswered(methodCall(kPath, kInterface, QStringLiteral("EnumerateDevices"), {}),
                                  [this, daemon](const QDBusMessage& reply) { askDevices(daemon, reply); });
                 });
}

void UPowerSource::askDevices(const QVariantMap& daemon, const QDBusMessage& enumeration)
{
    // An error reply holds no array of paths, so it ends up as an empty list, the same as a
    // machine without devices. The daemon's answer then stands alone.
    const auto devices = enumeration.arguments().isEmpty() ? QList<QDBusObjectPath>()
                                                           : pathsOf(enumeration.arguments().first());
    if (devices.isEmpty())
        return applyRefresh(readingFrom(daemon, false));
    struct Tally
    {
        qsizetype left;
        bool online = false;
    };
    // Shared by all the callbacks and freed with the last of them. The count is complete before
    // the first call goes out.
    auto tally = std::make_shared<Tally>(Tally{devices.size()});
    for (const QDBusObjectPath& device : devices) {
        whenAnswered(methodCall(device.path(), kProperties, QStringLiteral("GetAll"), {kDeviceInterface}),
                     [this, daemon, tally](const QDBusMessage& reply) {
                         // A device that fails counts as not online, but it must still be counted
                         // down below: otherwise the tally would never reach 0 and m_refreshing
                         // would block later refreshes.
                         if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                             tally->online =
                                 tally->online || isOnlineLinePower(mapOf(reply.arguments().first()));
                         // With three devices the count goes 2, 1, 0, and only the last reply
                         // applies the result, in whatever order they come.
                         if (--tally->left == 0)
                             applyRefresh(readingFrom(daemon, tally->online));
                     });
    }
}

void UPowerSource::whenAnswered(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done)
{
    // The timeout applies to each call here. When it runs out the watcher finishes with an error
    // reply, so the callback still runs and the refresh can end. Parent and context are both this
    // object, so destroying it drops the outstanding callbacks.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, int(m_timeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

void UPowerSource::applyRefresh(PowerReading reading, bool answered)
{
    // Must be cleared before the scheduleRefresh() below, which would otherwise only set the flag
    // again and start nothing.
    m_refreshing = false;
    // Without a retry a reading that failed would stand until UPower happened to signal a change.
    if (answered)
        m_retry->stop();
    else if (!m_refreshAgain)
        m_retry->start(m_retryDelay);
    // Compared before the cache is overwritten. The first result counts as a difference even if it
    // is empty.
    const bool differs = !m_primed || reading != m_reading;
    m_reading = reading;
    m_primed = true;
    if (m_refreshAgain)
        scheduleRefresh();
    // Signalled after the cache is stored, so a slot that calls read() gets the new reading
    // without blocking.
    if (differs)
        Q_EMIT changed();
}

} // namespace Zadizo
