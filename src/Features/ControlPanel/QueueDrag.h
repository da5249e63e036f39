#pragma once

#include <QString>

#include <optional>

namespace Zadizo {

// A queue row being dragged: who, where it stood when the drag began, and how far it has moved (points,
// positive downwards).
struct QueueDrag
{
    // One step per compact row.
    static constexpr double rowHeight = 32;

    QString id;
    int from = 0;
    double offset = 0;

    // Where the row would be inserted into the queue as it stood before the move: 0 is before the first
    // row, count after the last.
    int slot(int count) const;
    // The slot the insertion line shows; absent where the row would land on its own place.
    std::optional<int> target(int count) const;

    friend bool operator==(const QueueDrag&, const QueueDrag&) = default;
};

} // namespace Zadizo
