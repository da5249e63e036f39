#pragma once

#include "Core/Result.h"
#include "Services/APIError.h"
#include "Services/DeviceAuthError.h"
#include "Services/InviteRefusal.h"

#include <QNetworkReply>
#include <QString>

#include <variant>

namespace Zadizo {

// The transfer itself failed (no connection, idle timeout, dropped connection): the transport's own error.
struct TransportFailure
{
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QString text;
    friend bool operator==(const TransportFailure&, const TransportFailure&) = default;
};

// The caller's cancel token fired before the call ended.
struct Cancelled
{
    friend bool operator==(Cancelled, Cancelled) = default;
};

// A reply body that does not read as the expected record.
struct DecodingFailure
{
    QString text;
    friend bool operator==(const DecodingFailure&, const DecodingFailure&) = default;
};

// The call was refused before anything was sent.
struct InvalidRequest
{
    QString text;
    friend bool operator==(const InvalidRequest&, const InvalidRequest&) = default;
};

using ServiceError = std::variant<APIError, TransportFailure, Cancelled, DecodingFailure, InvalidRequest,
                                  InviteRefusal, DeviceAuthError>;

template<class T> using ServiceResult = Result<T, ServiceError>;

} // namespace Zadizo
