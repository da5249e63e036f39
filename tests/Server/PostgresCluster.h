#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Zadizo::Test {

// A throwaway PostgreSQL server of the test's own: data and unix socket in a temporary folder, no TCP port.
class PostgresCluster
{
public:
    ~PostgresCluster();

    // Empty when the server programs are installed, else why the test cannot run.
    static QString missing();
    // Creates the cluster on the first call; later calls start the same one again.
    bool start(QString* error);
    // For tests on both stores: starts it when PostgreSQL is installed; false only when that start fails.
    bool startIfInstalled(QString* error) { return !missing().isEmpty() || start(error); }
    bool running() const { return m_running; }
    bool stop();
    // The --database address of the "postgres" database.
    QString url() const;

private:
    bool run(const QString& program, const QStringList& args, QString* error);
    bool create(const QString& data, QString* error);

    QTemporaryDir m_dir;
    bool m_running = false;
};

} // namespace Zadizo::Test
