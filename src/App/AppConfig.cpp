/*
 * Settles the service root, contact address and join host from the environment or the built-in
 * values. Each is worked out at the first call and kept, so a later change to the environment has
 * no effect. The base URL alone is checked, and a bad one ends the process.
 */
#include "App/AppConfig.h"

#include <QHostAddress>
#include <QtGlobal>

namespace Zadizo::AppConfig {

namespace {

bool isLoopback(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    // A name that is no IP literal gives a null address and is not looked up, so localhost is the
    // one name accepted.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString fromEnvironment(const char* variable, const char* builtIn)
{
    // A variable holding just spaces counts as unset.
    const auto configured = qEnvironmentVariable(variable).trimmed();
    return configured.isEmpty() ? QString::fromUtf8(builtIn) : configured;
}

} // namespace

Result<QUrl, QString> parseBaseURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return QStringLiteral("AppConfig.apiBaseURL is not a valid URL");
    // Tested before the general scheme check, so plain http to a remote host gets the message that
    // explains it.
    if (url.scheme() == u"http" && !isLoopback(url.host()))
        return QStringLiteral("AppConfig.apiBaseURL must use https; plain http is only for a loopback host");
    if (url.scheme() != u"https" && url.scheme() != u"http")
        return QStringLiteral("AppConfig.apiBaseURL is not a valid URL");
    QUrl root = url;
    auto path = root.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    root.setPath(path, QUrl::TolerantMode);
    return root;
}

const QUrl& apiBaseURL()
{
    // Function statics are initialised once, safely against concurrent first reads.
    static const QUrl url = [] {
        const auto configured = qEnvironmentVariable(environmentVariable);
        const auto parsed =
            parseBaseURL(configured.isEmpty() ? QString::fromLatin1(builtInBaseURL) : configured);
        if (!parsed)
            qFatal("%s", qPrintable(parsed.error()));
        return parsed.value();
    }();
    return url;
}

const QString& contactEmail()
{
    static const QString address = fromEnvironment(contactEmailVariable, builtInContactEmail);
    return address;
}

const QString& joinSiteHost()
{
    static const QString host = fromEnvironment(joinSiteHostVariable, builtInJoinSiteHost);
    return host;
}

} // namespace Zadizo::AppConfig
