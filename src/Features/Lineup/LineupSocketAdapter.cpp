/*
 * Wraps each connection the socket service opens in an adapter handed out as a LineupChannel.
 */
#include "LineupSocketAdapter.h"

#include "LineupConnectionAdapter.h"

namespace Zadizo {

std::shared_ptr<LineupChannel> LineupSocketAdapter::connect(const QString& bearer)
{
    return std::make_shared<LineupConnectionAdapter>(m_service.connect(bearer));
}

} // namespace Zadizo
