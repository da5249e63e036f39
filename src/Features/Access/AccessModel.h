#pragma once

#include "Core/CancelToken.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "Services/APIClient.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace Zadizo {

// Whether the signed-in account may run events, as the service's record of the current user says. Main thread
// only.
class AccessModel final
{
public:
    explicit AccessModel(APIClient api);
    ~AccessModel();
    AccessModel(const AccessModel&) = delete;
    AccessModel& operator=(const AccessModel&) = delete;

    // The last readable answer for the current account said it has no access.
    Tracked<bool> denied{false};

    // Asks the service with the session token. A call while the same token's check is in flight is dropped;
    // a call with another token replaces that check, whose answer then counts for nothing. Unreadable replies
    // and failures leave denied as it is.
    Task<> checkIfDue(QString bearer);
    // The account signed out: its denial ends, and an answer still on its way is dropped.
    void reset();

private:
    void abandonCheck();

    APIClient m_api;
    std::optional<QString> m_checking; // the token of the check in flight
    std::uint64_t m_generation = 0;
    CancelSource m_cancel;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
