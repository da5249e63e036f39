#pragma once

#include "LineupState.h"

#include <QString>

namespace Zadizo {

// The host socket's snapshot frame, written from a lineup's rows. Rows keep their bytes until they change,
// and the state keeps the whole frame until anything changes, so every socket of the event shares one text.
class LineupFrame
{
public:
    // `linkBase` starts every join and presenter link.
    static const QString& text(LineupState& state, const QString& linkBase);
    // The frame of a host without a running event.
    static const QString& empty();
};

} // namespace Zadizo
