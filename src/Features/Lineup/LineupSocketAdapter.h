#pragma once

#include "LineupSocket.h"
#include "Services/LineupSocketService.h"

namespace Zadizo {

// The host socket service as the lineup session dials it.
class LineupSocketAdapter final : public LineupSocket
{
public:
    explicit LineupSocketAdapter(LineupSocketService service) : m_service(std::move(service)) {}

    std::shared_ptr<LineupChannel> connect(const QString& bearer) override;

private:
    LineupSocketService m_service;
};

} // namespace Zadizo
