#include "Features/Access/AccessModel.h"

#include <QJsonObject>

namespace Zadizo {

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
    if (!reply || reply.value().status != 200)
        co_return;
    const auto body = APIClient::decode(reply.value().data);
    if (!body || !body.value().isObject())
        co_return;
    const auto access = body.value().toObject().value(QLatin1String("access"));
    if (access.isBool())
        denied = !access.toBool();
}

} // namespace Zadizo
