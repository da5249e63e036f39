/*
 * Runs the HTTP service inside the test process, on a virtual clock and a real local port. start()
 * opens the store for the test and a second connection that the service owns; stop() drops the
 * service but keeps the test's connection, so the data can be inspected or changed between two
 * runs.
 */
#include "InProcessService.h"

#include "HostAccounts.h"
#include "Secrets.h"
#include "Sessions.h"

#include <QTest>

namespace Zadizo::Test {

// m_dir is declared before m_database, so the folder exists when the default path is built from
// it.
InProcessService::InProcessService(const QString& database)
    : m_database(database.isEmpty() ? m_dir.filePath(QStringLiteral("db.sqlite")) : database)
{
    Secrets::init();
    m_clock.setWallNow(QDateTime::currentDateTimeUtc());
}

InProcessService::~InProcessService()
{
    // The service goes first, then the test's own connection, and the temporary folder last, as a
    // member.
    stop();
    m_store.reset();
}

bool InProcessService::start()
{
    QString error;
    if (!m_store)
        m_store = Database::open(m_database, &error);
    std::unique_ptr<Database> db = m_store ? Database::open(m_database, &error) : nullptr;
    if (!db) {
        qWarning().noquote() << error;
        return false;
    }
    ServerConfig config;
    // Port 0 lets the system pick a free one. start() returns the port in use, which may differ
    // after a restart, so the base URL is set each time.
    config.port = 0;
    m_service = std::make_unique<HttpService>(config, std::move(db), m_clock);
    const quint16 port = m_service->start(&error);
    if (port == 0) {
        qWarning().noquote() << error;
        m_service.reset();
        return false;
    }
    m_http.setBase(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    return true;
}

void InProcessService::stop()
{
    m_service.reset();
}

InProcessService::Account InProcessService::addHost(const QString& email)
{
    const qint64 now = m_clock.wallNow().toMSecsSinceEpoch();
    HostAccounts accounts(*m_store);
    accounts.add(email, QStringLiteral("Host"), QStringLiteral("long enough"), now);
    Account a;
    a.email = email;
    a.id = accounts.byEmail(email)->id;
    a.token = Sessions(*m_store).issue(a.id, now);
    return a;
}

std::unique_ptr<HostSocket> InProcessService::openHost(const Account& host)
{
    auto socket = std::make_unique<HostSocket>(url(), host.token);
    // next() drops the frames before the snapshot, so the caller starts with what follows it.
    if (!socket->waitOpen() || socket->next(QStringLiteral("lineup.snapshot")).isEmpty())
        return nullptr;
    return socket;
}

void InProcessService::advance(std::chrono::milliseconds by)
{
    m_clock.advance(by);
    // This is real time, spent running the event loop so that pending socket data gets through.
    QTest::qWait(20);
}

} // namespace Zadizo::Test
