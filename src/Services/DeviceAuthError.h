#pragma once

#include <QString>

namespace Zadizo {

// The service refused the sign-in; the code is the service's own, or "expired_token" when time ran out here.
struct DeviceAuthError
{
    QString declined;
    friend bool operator==(const DeviceAuthError&, const DeviceAuthError&) = default;
};

} // namespace Zadizo
