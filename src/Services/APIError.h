#pragma once

#include <QtGlobal>

namespace Zadizo {

// A status the caller does not accept, or a reply that is not HTTP.
struct APIError
{
    enum class Kind {
        status,
        transport,
    };
    Kind kind = Kind::transport;
    qint64 code = 0; // the status received, for Kind::status

    static APIError status(qint64 code) { return {Kind::status, code}; }
    static APIError transport() { return {Kind::transport, 0}; }
    friend bool operator==(const APIError&, const APIError&) = default;
};

} // namespace Zadizo
