/*
 * Makes Qt's asynchronous network calls look synchronous: request() builds the call, spins a local
 * event loop until the reply has finished and copies what came back into a plain Reply. The loop
 * also serves other objects of this thread, which is what lets a service living in the same thread
 * answer.
 */
#include "HttpClient.h"

#include <QEventLoop>
#include <QJsonDocument>

namespace Zadizo::Test {

QByteArray HttpClient::Reply::header(const QByteArray& name) const
{
    // Names match in any case and the first match wins; an absent header gives an empty array.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QUrl HttpClient::url(const QString& path) const
{
    // Paths arrive as written, encoded ids and queries included.
    return QUrl(m_base.toString(QUrl::RemovePath | QUrl::RemoveQuery) + path);
}

HttpClient::Reply HttpClient::request(const QByteArray& method, const QString& path, const QByteArray& body,
                                      const QString& bearer,
                                      const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest req(url(path));
    // A stalled transfer is aborted after 30 seconds, which also emits finished() and so ends the
    // loop below.
    req.setTransferTimeout(30000);
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Only a null token leaves the header out; an empty but non-null one still sends "Bearer ".
    if (!bearer.isNull())
        req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    QNetworkReply* reply =
        body.isEmpty() ? m_net.sendCustomRequest(req, method) : m_net.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    // Without an HTTP response the attribute is invalid and the status becomes 0.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    // A body that isn't a JSON object gives an empty object here; its bytes stay in body.
    out.json = QJsonDocument::fromJson(out.body).object();
    out.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return out;
}

HttpClient::Reply HttpClient::post(const QString& path, const QJsonObject& body, const QString& bearer)
{
    return request("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact), bearer);
}

} // namespace Zadizo::Test
