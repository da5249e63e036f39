#pragma once

#include "Database.h"
#include "HttpClient.h"
#include "HttpService.h"
#include "ServerProcess.h"
#include "TestClock.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace Zadizo::Test {

// The service inside the test on a virtual clock, on a SQLite file or a PostgreSQL database, beside a second
// connection to the same store for what the command line would do. Stopping it closes its sockets as a
// stopping program does; starting it again on the same store is a restart.
class InProcessService
{
public:
    // A postgres:// address, or empty for a SQLite file of its own.
    explicit InProcessService(const QString& database = {});
    ~InProcessService();

    bool start();
    void stop();
    bool running() const { return bool(m_service); }

    TestClock& clock() { return m_clock; }
    Database& store() { return *m_store; }
    HttpService& service() { return *m_service; }
    HttpClient& http() { return m_http; }
    QUrl url() const { return m_http.url(); }

    struct Account
    {
        qint64 id = 0;
        QString email;
        QString token;
    };
    // A host account and a session for it, straight into the store.
    Account addHost(const QString& email);
    // A host socket of that account, open, its first lineup taken.
    std::unique_ptr<HostSocket> openHost(const Account& host);

    // Moves virtual time on (the service's timers fire at their own instants), then lets sockets deliver.
    void advance(std::chrono::milliseconds by);

private:
    QTemporaryDir m_dir;
    QString m_database;
    TestClock m_clock;
    std::unique_ptr<Database> m_store;
    std::unique_ptr<HttpService> m_service;
    HttpClient m_http;
};

} // namespace Zadizo::Test
