/*
 * Fetches the version manifest and decides whether the running version must be replaced or merely
 * can be. checkIfDue sends the request, decodeManifest turns the body into a release and a minimum
 * version, and isNewer compares both with the running version. A readable manifest leaves at most
 * one of required and available set; an unreadable one changes neither.
 */
#include "UpdateModel.h"

#include "Core/SignalAwaiter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include <cstdint>
#include <limits>

namespace Zadizo {

namespace {

// Reads one piece with an optional sign. An empty piece, a lone sign, any other character or an
// overflow gives 0, so 2b counts as 0.
std::int64_t versionNumber(QStringView piece)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == u'+' || piece[i] == u'-')) {
        negative = piece[i] == u'-';
        ++i;
    }
    if (i == piece.size())
        return 0;
    // Accumulate as a negative number so that the full 64-bit range, minimum included, is accepted.
    std::int64_t value = 0;
    for (; i < piece.size(); ++i) {
        const auto c = piece[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c - u'0';
        // Division truncates toward zero, so this keeps the next step within range: at
        // -922337203685477580 a digit of 8 still fits and gives exactly the minimum, while 9 is
        // turned down.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
            return 0;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart in 64 bits, so negating it would overflow.
        if (value == std::numeric_limits<std::int64_t>::min())
            return 0;
        return -value;
    }
    return value;
}

// Strips every v at either end and skips empty pieces, so v1.2.0 and 1..2.0 both give 1, 2, 0.
std::vector<std::int64_t> versionNumbers(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'v')
        ++start;
    while (end > start && text[end - 1] == u'v')
        --end;
    std::vector<std::int64_t> numbers;
    for (const auto piece : QStringView(text).mid(start, end - start).split(u'.', Qt::SkipEmptyParts))
        numbers.push_back(versionNumber(piece));
    return numbers;
}

// Writes minimumVersion only when it returns a release. A missing or non-string field, or an empty
// or malformed url, rejects the whole manifest.
std::optional<UpdateModel::Release> decodeManifest(const QByteArray& body, QString* minimumVersion)
{
    const auto document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const auto object = document.object();
    const auto version = object.value(QLatin1String("version"));
    const auto minimum = object.value(QLatin1String("minimumVersion"));
    const auto url = object.value(QLatin1String("url"));
    if (!version.isString() || !minimum.isString() || !url.isString())
        return std::nullopt;
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    if (url.toString().isEmpty() || !parsed.isValid())
        return std::nullopt;
    *minimumVersion = minimum.toString();
    return UpdateModel::Release{version.toString(), parsed};
}

} // namespace

UpdateModel::UpdateModel(const QUrl& apiBaseURL, QNetworkAccessManager* network, UrlOpener& opener,
                         std::optional<QString> runningVersion, std::chrono::milliseconds transferTimeout)
    : m_manifest(manifestURL(apiBaseURL)), m_runningVersion(std::move(runningVersion)), m_network(network),
      m_opener(opener), m_transferTimeout(transferTimeout)
{
}

UpdateModel::~UpdateModel() = default;

std::optional<QString> UpdateModel::buildVersion()
{
    const QString version = QStringLiteral(ZADIZO_VERSION);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

void UpdateModel::openDownload(const Release& release)
{
    downloadRefused = openWebURL(m_opener, release.url) == OpenOutcome::refused;
}

// Base paths /api and /api/ both give /api/v3/native/version; query items already in the base
// stay.
QUrl UpdateModel::manifestURL(const QUrl& apiBaseURL)
{
    QUrl url = apiBaseURL;
    QString path = url.path();
    if (!path.endsWith(u'/'))
        path += u'/';
    url.setPath(path + QStringLiteral("v3/native/version"));
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("platform"), QStringLiteral("mac"));
    url.setQuery(query);
    return url;
}

// Missing pieces count as 0, so 1.2 equals 1.2.0, and pieces compare as numbers, so 1.10 is newer
// than 1.9.
bool UpdateModel::isNewer(const QString& a, const QString& than)
{
    const auto x = versionNumbers(a);
    const auto y = versionNumbers(than);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const auto left = i < x.size() ? x[i] : 0;
        const auto right = i < y.size() ? y[i] : 0;
        if (left != right)
            return left > right;
    }
    return false;
}

Task<> UpdateModel::checkIfDue()
{
    if (!m_runningVersion || m_checking)
        co_return;
    m_checking = true;
    const QString running = *m_runningVersion;

    QNetworkRequest request(m_manifest);
    // No token travels here, but a redirect still must not hop to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(int(m_transferTimeout.count()));
    const auto watch = m_guard.watch();
    QPointer<QNetworkReply> reply = m_network->get(request);
    // A reply already finished has sent its signal, and a wait for it would never end.
    if (!reply->isFinished())
        co_await awaitSignal(reply.get(), &QNetworkReply::finished);
    // The model may be destroyed during the wait, so no member is touched before this check.
    if (!watch)
        co_return;
    // Whatever became of the fetch, the next check may go out.
    m_checking = false;
    if (!reply)
        co_return;
    reply->deleteLater();
    // Any reply with a body counts, whatever its status; only a failed transfer carries none.
    const QByteArray body = reply->readAll();
    QString minimum;
    if (const auto release = decodeManifest(body, &minimum)) {
        // With 1.4 running, a minimum of 1.5 sets required; a minimum of 1.3 with a version of 1.6
        // sets available instead.
        if (isNewer(minimum, running)) {
            required = release;
            available = std::nullopt;
        } else {
            required = std::nullopt;
            available = isNewer(release->version, running) ? release : std::nullopt;
        }
    }
}

} // namespace Zadizo
