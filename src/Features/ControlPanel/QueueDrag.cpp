#include "Features/ControlPanel/QueueDrag.h"

#include <algorithm>
#include <cmath>

namespace Zadizo {

int QueueDrag::slot(int count) const
{
    // std::round takes halves away from zero.
    const int k = static_cast<int>(std::round(offset / rowHeight));
    // A row moved down lands after the row it passes.
    const int slot = from + k + (k > 0 ? 1 : 0);
    return std::clamp(slot, 0, std::max(count, 0));
}

std::optional<int> QueueDrag::target(int count) const
{
    const int s = slot(count);
    if (s == from || s == from + 1)
        return std::nullopt;
    return s;
}

} // namespace Zadizo
