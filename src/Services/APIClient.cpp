#include "Services/APIClient.h"

#include "Core/SignalAwaiter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace Zadizo {

namespace {

QNetworkAccessManager& sharedManager()
{
    // Parented to the application so it goes before the event loop does.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QByteArray verb(APIClient::Method method)
{
    switch (method) {
    case APIClient::Method::get:
        return QByteArrayLiteral("GET");
    case APIClient::Method::post:
        return QByteArrayLiteral("POST");
    case APIClient::Method::delete_:
        return QByteArrayLiteral("DELETE");
    }
    return {};
}

// Qt turns 4xx and 5xx statuses into errors of its own (400 into a protocol error, too); with a status they
// are the service's answer. Errors of the connection itself are not, even when a status arrived first.
bool isHttpAnswer(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError || error == QNetworkReply::InsecureRedirectError)
        return true;
    return error > QNetworkReply::UnknownNetworkError && error != QNetworkReply::ProtocolFailure;
}

bool isProtocolError(QNetworkReply::NetworkError error)
{
    return error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure;
}

// Owns a reply until the call ends; the manager may delete it first when the application goes.
struct ReplyOwner
{
    QPointer<QNetworkReply> reply;
    ~ReplyOwner()
    {
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

APIClient::APIClient(QUrl baseURL, Clock& clock, std::chrono::milliseconds idleTimeout)
    : m_baseURL(std::move(baseURL)), m_clock(&clock), m_idleTimeout(idleTimeout)
{
}

QByteArray APIClient::encode(const QJsonValue& body)
{
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
}

QUrl APIClient::endpoint(const QUrl& base, const QString& path)
{
    QUrl url = base;
    auto prefix = base.path(QUrl::FullyEncoded);
    if (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + path, QUrl::TolerantMode);
    return url;
}

ServiceResult<QString> APIClient::pathSegment(const QString& id)
{
    if (id.isEmpty() || id == u"." || id == u"..")
        return ServiceError(InvalidRequest{QStringLiteral("an id must not be empty, \".\" or \"..\"")});
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

Task<ServiceResult<APIClient::Response>> APIClient::raw(QString path, Method method,
                                                        std::optional<QJsonValue> body,
                                                        std::optional<QString> bearer,
                                                        CancelToken cancel) const
{
    if (cancel.isCancelled())
        co_return ServiceError(Cancelled{});

    QNetworkRequest request(endpoint(m_baseURL, path));
    request.setTransferTimeout(int(m_idleTimeout.count()));
    // Qt would otherwise follow a redirect to another origin with the token in tow.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());

    auto& manager = sharedManager();
    QNetworkReply* sent = nullptr;
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        sent = manager.sendCustomRequest(request, verb(method), encode(*body));
    } else {
        // Without data Qt sets no Content-Type.
        sent = manager.sendCustomRequest(request, verb(method));
    }
    const ReplyOwner owner{sent};
    auto abort = cancel.onCancel([reply = owner.reply] {
        if (reply)
            reply->abort();
    });
    if (!sent->isFinished())
        co_await awaitSignal(sent, &QNetworkReply::finished);
    abort.reset();

    if (cancel.isCancelled())
        co_return ServiceError(Cancelled{});
    auto* reply = owner.reply.data();
    if (!reply)
        co_return ServiceError(
            TransportFailure{QNetworkReply::OperationCanceledError, QStringLiteral("shut down")});
    const auto error = reply->error();
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isHttpAnswer(error))
        co_return Response{status.toLongLong(), reply->readAll()};
    if (error == QNetworkReply::NoError || (isProtocolError(error) && !status.isValid()))
        co_return ServiceError(APIError::transport());
    // Only our idle timeout aborts besides the token, and Qt words it as a cancellation.
    if (error == QNetworkReply::OperationCanceledError)
        co_return ServiceError(
            TransportFailure{QNetworkReply::TimeoutError, QString::fromLatin1(timedOutText)});
    co_return ServiceError(TransportFailure{error, reply->errorString()});
}

} // namespace Zadizo
