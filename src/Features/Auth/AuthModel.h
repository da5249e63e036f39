#pragma once

#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"
#include "Core/UrlOpener.h"
#include "Services/DeviceAuthService.h"
#include "Services/ServiceError.h"
#include "Services/TokenStore.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <variant>

namespace Zadizo {

// The host's sign-in: restores the stored session, runs the device sign-in, signs out. Main thread only.
class AuthModel final
{
public:
    struct Authorizing
    {
        QString userCode;
        friend bool operator==(const Authorizing&, const Authorizing&) = default;
    };
    struct SignedIn
    {
        QString email;
        QString name;
        friend bool operator==(const SignedIn&, const SignedIn&) = default;
    };
    struct Failed
    {
        QString text;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct SignedOut
    {
        friend bool operator==(SignedOut, SignedOut) = default;
    };
    using State = std::variant<Authorizing, SignedIn, Failed, SignedOut>;

    static constexpr char clientID[] = "zadizo-menubar";
    // Shown when the service names a sign-in page that is not a web address.
    static constexpr char refusedPageText[] = "refused a sign-in page that is not an http or https address";

    AuthModel(DeviceAuthService deviceAuth, TokenStore tokens, UrlOpener& opener);
    ~AuthModel();
    AuthModel(const AuthModel&) = delete;
    AuthModel& operator=(const AuthModel&) = delete;

    Tracked<State> state{SignedOut{}};

    // Resumes the session of a stored token; with none nothing happens. Waits for the keychain's first read.
    void restore();
    void signIn();
    // Abandons the running flow; the stored token stays.
    void cancel();
    // Abandons the running flow and deletes the token.
    void signOut();

    // What the panel shows for a failed step: status(503), transport, or the platform's own text.
    static QString failureText(const ServiceError& error);

private:
    void run(std::function<Task<>(CancelToken)> body);
    void abandon();
    Task<> restoreFlow(QString token, CancelToken cancel);
    Task<> signInFlow(CancelToken cancel);

    DeviceAuthService m_deviceAuth;
    TokenStore m_tokens;
    UrlOpener& m_opener;
    Tracked<TaskHandle> m_flow;
    // Counts flow starts, cancels and sign-outs, so that a restore waiting for the keychain knows it was
    // overtaken.
    std::uint64_t m_epoch = 0;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
