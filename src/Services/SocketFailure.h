#pragma once

#include "Core/Result.h"

namespace Zadizo {

enum class SocketFailureKind {
    // Sending on a socket that is not open (yet, or any more).
    notOpen,
    // The opening handshake did not finish in time.
    timedOut,
    // Closed by either side; the text names the close code or the platform's reason.
    closed,
    // The connection failed: unreachable, refused, dropped; the platform's text.
    transport,
};

using SocketFailure = Failure<SocketFailureKind>;

} // namespace Zadizo
