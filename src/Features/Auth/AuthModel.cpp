#include "Features/Auth/AuthModel.h"

namespace Zadizo {

AuthModel::AuthModel(DeviceAuthService deviceAuth, TokenStore tokens, UrlOpener& opener)
    : m_deviceAuth(std::move(deviceAuth)), m_tokens(std::move(tokens)), m_opener(opener)
{
}

AuthModel::~AuthModel()
{
    m_flow.peek().cancel();
}

QString AuthModel::failureText(const ServiceError& error)
{
    struct Text
    {
        QString operator()(const APIError& e) const
        {
            return e.kind == APIError::Kind::status ? QStringLiteral("status(%1)").arg(e.code)
                                                    : QStringLiteral("transport");
        }
        QString operator()(const TransportFailure& e) const { return e.text; }
        QString operator()(Cancelled) const { return QStringLiteral("cancelled"); }
        QString operator()(const DecodingFailure& e) const { return e.text; }
        QString operator()(const InvalidRequest& e) const { return e.text; }
        QString operator()(InviteRefusal) const { return QStringLiteral("refused"); }
        QString operator()(const DeviceAuthError& e) const { return e.declined; }
    };
    return std::visit(Text{}, error);
}

// The body starts on a later turn, so it must see for itself whether the model is still there.
void AuthModel::run(std::function<Task<>(CancelToken)> body)
{
    m_flow.peek().cancel();
    ++m_epoch;
    m_flow = spawn(std::move(body));
}

void AuthModel::abandon()
{
    m_flow.peek().cancel();
    ++m_epoch;
    m_flow = TaskHandle();
}

void AuthModel::restore()
{
    if (!m_tokens.isLoaded()) {
        // Before the keychain's first read every load is empty: try again once it has answered, unless the
        // host has moved on meanwhile.
        const auto watch = m_guard.watch();
        const auto epoch = m_epoch;
        m_tokens.whenSettled([this, watch, epoch] {
            if (watch && epoch == m_epoch && m_tokens.isLoaded())
                restore();
        });
        return;
    }
    const auto token = m_tokens.load();
    if (!token)
        return;
    run([this, watch = m_guard.watch(), token = *token](CancelToken cancel) -> Task<> {
        if (watch)
            co_await restoreFlow(token, cancel);
    });
}

void AuthModel::signIn()
{
    run([this, watch = m_guard.watch()](CancelToken cancel) -> Task<> {
        if (watch)
            co_await signInFlow(cancel);
    });
}

void AuthModel::cancel()
{
    abandon();
    state = SignedOut{};
}

void AuthModel::signOut()
{
    abandon();
    m_tokens.clear();
    state = SignedOut{};
}

// A flow that was cancelled or overtaken touches neither the state nor the keychain after its next await: a
// sign-out or a newer flow owns both from then on.
Task<> AuthModel::restoreFlow(QString token, CancelToken cancel)
{
    const auto watch = m_guard.watch();
    const auto me = co_await m_deviceAuth.fetchMe(token, cancel);
    if (!watch || cancel.isCancelled())
        co_return;
    if (me) {
        state = SignedIn{me.value().email, me.value().name};
        co_return;
    }
    if (me.error() == ServiceError(APIError::status(401)))
        m_tokens.clear();
    state = SignedOut{};
}

Task<> AuthModel::signInFlow(CancelToken cancel)
{
    const auto watch = m_guard.watch();
    const auto code = co_await m_deviceAuth.requestCode(cancel);
    if (!watch || cancel.isCancelled())
        co_return;
    if (!code) {
        state = Failed{failureText(code.error())};
        co_return;
    }
    if (!isWebURL(code.value().verificationURL)) {
        state = Failed{QString::fromLatin1(refusedPageText)};
        co_return;
    }
    state = Authorizing{code.value().userCode};
    // A page that does not open goes unnoticed; the poll runs until the code expires.
    (void)openWebURL(m_opener, code.value().verificationURL);

    const auto token = co_await m_deviceAuth.pollForToken(code.value(), cancel);
    if (!watch || cancel.isCancelled())
        co_return;
    if (!token) {
        state = Failed{failureText(token.error())};
        co_return;
    }
    m_tokens.save(token.value());

    const auto me = co_await m_deviceAuth.fetchMe(token.value(), cancel);
    if (!watch || cancel.isCancelled())
        co_return;
    if (!me) {
        state = Failed{failureText(me.error())};
        co_return;
    }
    state = SignedIn{me.value().email, me.value().name};
}

} // namespace Zadizo
