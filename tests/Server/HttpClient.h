/*
 * Declares the blocking HTTP client of the server tests and the reply it returns by value, which
 * stays valid after the network objects are gone. setBase() has to come before the first request,
 * and again whenever the service moves to another port.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

namespace Zadizo::Test {

// Synchronous HTTP calls against a service on loopback, as the app and the pages make them.
class HttpClient
{
public:
    struct Reply
    {
        // Stays 0 when no HTTP response arrived.
        int status = 0;
        QJsonObject json;
        QByteArray body;
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray header(const QByteArray& name) const;
    };

    void setBase(const QUrl& base) { m_base = base; }
    QUrl url(const QString& path = {}) const;

    Reply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                  const QString& bearer = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    Reply post(const QString& path, const QJsonObject& body, const QString& bearer = {});

private:
    QUrl m_base;
    QNetworkAccessManager m_net;
};

} // namespace Zadizo::Test
