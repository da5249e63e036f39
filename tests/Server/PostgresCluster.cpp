/*
 * Sets up and runs a private PostgreSQL server with the installed initdb and pg_ctl. start()
 * creates the cluster in the temporary folder if it isn't there yet and launches it; stop() shuts
 * it down but leaves the data, so start() can bring the same cluster up again. Both go through
 * run(), which switches user when the test runs as root. The user name and socket folder chosen in
 * create() are the ones url() hands out, so they must change together.
 */
#include "PostgresCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

#include <pwd.h>
#include <unistd.h>

namespace Zadizo::Test {

namespace {

QString binDir()
{
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    const QStringList found =
        versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    // Folder names are sorted as text in reverse, so 16 is tried before 15, and the first one
    // holding both programs wins.
    for (const QString& v : found) {
        const QString bin = versions.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

} // namespace

PostgresCluster::~PostgresCluster()
{
    // The server must be down before m_dir, destroyed after this body, deletes the files it works
    // on.
    stop();
}

QString PostgresCluster::missing()
{
    return binDir().isEmpty() ? QStringLiteral("no PostgreSQL server programs under /usr/lib/postgresql")
                              : QString();
}

bool PostgresCluster::run(const QString& program, const QStringList& args, QString* error)
{
    // PostgreSQL refuses to run as root; then the cluster belongs to nobody.
    QString exe = binDir() + u'/' + program;
    QStringList all = args;
    if (::geteuid() == 0) {
        all = QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), exe} + args;
        exe = QStringLiteral("runuser");
    }
    QProcess p;
    // Both output channels are merged so that the error text holds whatever the program printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, all);
    // A program that can't start, runs over 60 seconds, crashes or exits with another code than 0
    // counts as failed. The text goes to *error unchecked, so error must not be null.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool PostgresCluster::create(const QString& data, QString* error)
{
    // Trust authentication lets the tests connect without a password, and the socket inside the
    // temporary folder is the only way in. Skipping the sync to disk is fine for data that is
    // thrown away.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("zadizo"),
              QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
             error))
        return false;
    // The settings are appended because PostgreSQL lets the last entry of a name win over earlier
    // ones. The empty listen_addresses turns TCP off.
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::Append) ||
        conf.write(QStringLiteral("listen_addresses = ''\nunix_socket_directories = '%1'\nfsync = off\n")
                       .arg(m_dir.path())
                       .toUtf8()) < 0) {
        *error = QStringLiteral("cannot write postgresql.conf");
        return false;
    }
    return true;
}

bool PostgresCluster::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // As root, initdb and the server run as nobody, who could neither enter nor write to a
    // temporary folder owned by root.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody ||
            ::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            *error = QStringLiteral("cannot give the temporary folder to nobody");
            return false;
        }
    }
    // initdb writes PG_VERSION into the data folder, so its presence tells an existing cluster
    // from a first start.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // A second start runs the same cluster again, as after a database restart.
    if (!QFile::exists(data + QStringLiteral("/PG_VERSION")) && !create(data, error))
        return false;
    // With -w pg_ctl returns only once the server is up or has failed, so a test can connect right
    // after a true result.
    m_running = run(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                     QStringLiteral("-w"), QStringLiteral("start")},
                    error);
    return m_running;
}

bool PostgresCluster::stop()
{
    // Stopping a server that isn't running counts as success, so the destructor can call this
    // after an explicit stop().
    if (!m_running)
        return true;
    QString error;
    // Fast mode disconnects open clients instead of waiting for them. If the stop fails, m_running
    // stays true and a later call tries again.
    m_running = !run(QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                      QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                     &error);
    if (m_running)
        qWarning().noquote() << error;
    return !m_running;
}

QString PostgresCluster::url() const
{
    // The authority is left empty and the socket folder travels as the host parameter, since a
    // folder path can't stand in the host part of a URL.
    QUrl url(QStringLiteral("postgres:///postgres"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("host"), m_dir.path());
    query.addQueryItem(QStringLiteral("user"), QStringLiteral("zadizo"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace Zadizo::Test
