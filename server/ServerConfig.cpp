/*
 * Turns command-line flags into the server's settings and holds the usage text. parse() expects
 * only flags and their values, so the command word and its own arguments must be taken off first.
 * It sets the default database path, applies the flags from left to right so that a repeated one
 * overrides the earlier, and checks the listen address last. On failure it fills `error` and
 * returns false, with the flags before the bad one already applied.
 */
#include "ServerConfig.h"

#include <QDir>
#include <QJsonDocument>
#include <QStandardPaths>

namespace Zadizo {

QString ServerConfig::defaultDatabasePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zadizo/server.sqlite");
}

// Written by hand: a flag added to or removed from parse() must be changed here too.
QString ServerConfig::usage()
{
    return QStringLiteral(
        "usage:\n"
        "  zadizo-server serve [--listen HOST:PORT] [--public-url URL] [--database PATH] [--allow-public]\n"
        "                      [--port-file PATH] [--app-version V] [--app-minimum-version V]\n"
        "                      [--app-download-url URL] [--ice-servers JSON] [--device-interval SECONDS]\n"
        "                      [--device-expiry SECONDS]\n"
        "  zadizo-server host add EMAIL NAME     (password from standard input)\n"
        "  zadizo-server host access EMAIL on|off\n"
        "  zadizo-server host revoke EMAIL       (signs every device of the host out)\n"
        "  zadizo-server host list\n"
        "  zadizo-server event add EMAIL NAME    (prepares an event for the host)\n"
        "every command takes --database PATH (default: $XDG_DATA_HOME/zadizo/server.sqlite) or\n"
        "  --database postgres://USER@HOST:PORT/DBNAME[?host=SOCKET_DIR&sslmode=...] (password from\n"
        "  PGPASSWORD or ~/.pgpass); instances sharing one PostgreSQL database pass lineups to each other\n");
}

static bool parseListen(const QString& text, QHostAddress* address, quint16* port)
{
    // The last colon splits host from port, because an IPv6 host has colons of its own:
    // "[::1]:8080" gives "[::1]" and 8080, and the brackets come off below. A text with no colon
    // or with nothing before it is refused.
    const int colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // setAddress() reads only numeric addresses and looks up no names, so this one name is
    // translated by hand.
    if (host == QLatin1String("localhost"))
        host = QStringLiteral("127.0.0.1");
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    // The range is checked before the cast to 16 bits, which would turn 65537 into 1. Port 0
    // passes.
    if (!ok || p > 65535 || !address->setAddress(host))
        return false;
    *port = quint16(p);
    return true;
}

bool ServerConfig::parse(const QStringList& args, QString* error)
{
    databasePath = defaultDatabasePath();
    for (int i = 0; i < args.size(); ++i) {
        const QString& flag = args[i];
        if (flag == QLatin1String("--allow-public")) {
            allowPublic = true;
            continue;
        }
        // From here on each flag takes the next argument, whatever it looks like: in "--listen
        // --allow-public" the second word is read as the address and refused.
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 needs a value").arg(flag);
            return false;
        }
        const QString value = args[++i];
        bool ok = true;
        if (flag == QLatin1String("--listen")) {
            ok = parseListen(value, &address, &port);
        } else if (flag == QLatin1String("--public-url")) {
            publicUrl = QUrl(value, QUrl::StrictMode);
            ok = publicUrl.isValid() && (publicUrl.scheme() == QLatin1String("http") ||
                                         publicUrl.scheme() == QLatin1String("https"));
            // Links are made by appending paths such as "/j/", so a final slash would be doubled:
            // a path of "/app/" becomes "/app".
            if (publicUrl.path().endsWith(u'/'))
                publicUrl.setPath(publicUrl.path().chopped(1));
        } else if (flag == QLatin1String("--database")) {
            databasePath = value;
        } else if (flag == QLatin1String("--port-file")) {
            portFile = value;
        } else if (flag == QLatin1String("--app-version")) {
            appVersion = value;
        } else if (flag == QLatin1String("--app-minimum-version")) {
            appMinimumVersion = value;
        } else if (flag == QLatin1String("--app-download-url")) {
            appDownloadUrl = QUrl(value, QUrl::StrictMode);
            ok = appDownloadUrl.isValid() && !appDownloadUrl.scheme().isEmpty();
        } else if (flag == QLatin1String("--ice-servers")) {
            const QJsonDocument doc = QJsonDocument::fromJson(value.toUtf8());
            // Text that is not valid JSON gives a null document, which is no array either, so both
            // mistakes end in the same error.
            ok = doc.isArray();
            iceServers = doc.array();
        } else if (flag == QLatin1String("--device-interval")) {
            deviceIntervalSeconds = value.toInt(&ok);
            // Zero is accepted here, but not for the expiry below, which runs from 1 to 3600.
            // toInt() has already cleared `ok` if the text was no number.
            ok = ok && deviceIntervalSeconds >= 0 && deviceIntervalSeconds <= 60;
        } else if (flag == QLatin1String("--device-expiry")) {
            deviceExpirySeconds = value.toInt(&ok);
            ok = ok && deviceExpirySeconds > 0 && deviceExpirySeconds <= 3600;
        } else {
            *error = QStringLiteral("unknown flag %1").arg(flag);
            return false;
        }
        // Both texts go into one arg() call, so a "%1" inside the value is not replaced in turn.
        if (!ok) {
            *error = QStringLiteral("%1: bad value \"%2\"").arg(flag, value);
            return false;
        }
    }
    // Checked after the loop, so --allow-public works before or after --listen.
    if (!allowPublic && !address.isLoopback()) {
        *error =
            QStringLiteral("%1 is not a loopback address; put a TLS proxy in front and pass --allow-public "
                           "to listen on it")
                .arg(address.toString());
        return false;
    }
    return true;
}

} // namespace Zadizo
