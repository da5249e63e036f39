#pragma once

#include "Services/ServiceError.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace Zadizo::Test {

// The failure of a result when it is of kind E.
template<class E, class T> std::optional<E> failureOf(const std::optional<ServiceResult<T>>& result)
{
    if (!result || result->ok())
        return std::nullopt;
    if (const auto* error = std::get_if<E>(&result->error()))
        return *error;
    return std::nullopt;
}

inline QJsonObject jsonObject(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace Zadizo::Test
