#pragma once

#include <QHostAddress>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Zadizo {

// Settings of one running service, all from command-line flags.
struct ServerConfig
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8787;
    bool allowPublic = false;
    QUrl publicUrl;
    QString databasePath;
    QString portFile;
    QString appVersion = QStringLiteral(ZADIZO_VERSION);
    QString appMinimumVersion = QStringLiteral("0.0.0");
    QUrl appDownloadUrl;
    QJsonArray iceServers;
    int deviceIntervalSeconds = 5;
    int deviceExpirySeconds = 600;
    qint64 maxBodyBytes = 64 * 1024;

    static QString defaultDatabasePath();
    // Reads `serve` flags; on failure returns false with the reason in `error`.
    bool parse(const QStringList& args, QString* error);
    static QString usage();
};

} // namespace Zadizo
