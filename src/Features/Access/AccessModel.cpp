#include "Features/Access/AccessModel.h"

#include "Services/ReplyDecoder.h"

#include <QJsonObject>

namespace Zadizo {

namespace {

// The current user's record: only its "access" flag counts; null or no boolean reads as nothing.
std::optional<bool> readAccess(const QByteArray& body)
{
    const auto json = ReplyDecoder::decode(body);
    if (!json || !json->isObject())
        return std::nullopt;
    const auto access = json->toObject().value(QLatin1String("access"));
    if (!access.isBool())
        return std::nullopt;
    return access.toBool();
}

} // namespace

AccessModel::AccessModel(APIClient api) : m_api(std::move(api)) {}

AccessModel::~AccessModel()
{
    m_cancel.cancel();
}

void AccessModel::abandonCheck()
{
    ++m_generation;
    m_cancel.cancel();
    m_cancel = CancelSource();
    m_checking.reset();
}

void AccessModel::reset()
{
    abandonCheck();
    denied = false;
}

Task<> AccessModel::checkIfDue(QString bearer)
{
    if (m_checking == bearer)
        co_return;
    abandonCheck();
    m_checking = bearer;
    const auto generation = m_generation;
    const auto watch = m_guard.watch();
    const APIClient api = m_api;
    const auto reply = co_await api.raw(QStringLiteral("/v3/me"), APIClient::Method::get, std::nullopt,
                                        bearer, m_cancel.token());
    // Replaced or reset meanwhile: this answer belongs to an account that is no longer current.
    if (!watch || generation != m_generation)
        co_return;
    m_checking.reset();
    // Every failure, status or unreadable body leaves the answer as it was.
    const auto access = APIClient::accept<bool>(reply, readAccess, QStringLiteral("no access flag"));
    if (access)
        denied = !access.value();
}

} // namespace Zadizo
