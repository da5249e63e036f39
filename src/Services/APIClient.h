#pragma once

#include "Core/CancelToken.h"
#include "Core/Clock.h"
#include "Core/Task.h"
#include "Services/ServiceError.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace Zadizo {

// The one place that sends a request to the service: it hands back the status and body of the reply without
// judging the status. A plain value; copies share the process's network access manager.
class APIClient
{
public:
    enum class Method {
        get,
        post,
        delete_, // "DELETE"
    };

    struct Response
    {
        qint64 status = 0;
        QByteArray data;
        friend bool operator==(const Response&, const Response&) = default;
    };

    static constexpr std::chrono::milliseconds defaultIdleTimeout{60000};
    // What a request that hit the idle timeout fails with.
    static constexpr const char* timedOutText = "The request timed out.";

    // idleTimeout: the request fails when no data has moved for this long.
    explicit APIClient(QUrl baseURL, Clock& clock = Clock::system(),
                       std::chrono::milliseconds idleTimeout = defaultIdleTimeout);

    const QUrl& baseURL() const { return m_baseURL; }
    Clock& clock() const { return *m_clock; }

    // path starts with "/" and has its ids already encoded as path segments. The body, when present, is sent
    // as JSON with "Content-Type: application/json"; the bearer, when present, as "Authorization: Bearer
    // ...". Fails with the transport's error, Cancelled (the request is aborted at once), or
    // APIError::transport.
    Task<ServiceResult<Response>> raw(QString path, Method method, std::optional<QJsonValue> body,
                                      std::optional<QString> bearer, CancelToken cancel = {}) const;

    // The request encoder: compact, keys exactly as given.
    static QByteArray encode(const QJsonValue& body);
    // How callers take a reply: a failure of the request as it is, any status but exactly 200 as
    // APIError::status, then the body through read (bytes -> optional record) or a DecodingFailure.
    template<class T, class Read>
    static ServiceResult<T> accept(const ServiceResult<Response>& reply, Read read, const QString& unreadable)
    {
        if (!reply)
            return reply.error();
        if (reply.value().status != 200)
            return ServiceError(APIError::status(reply.value().status));
        if (auto value = read(reply.value().data))
            return std::move(*value);
        return ServiceError(DecodingFailure{unreadable});
    }
    // The base followed by the path.
    static QUrl endpoint(const QUrl& base, const QString& path);
    // An id as one path segment: every byte but letters, digits and -._~ percent-encoded. Empty, "." and ".."
    // would name another resource and are refused.
    static ServiceResult<QString> pathSegment(const QString& id);

private:
    QUrl m_baseURL;
    Clock* m_clock;
    std::chrono::milliseconds m_idleTimeout;
};

} // namespace Zadizo
