#pragma once

#include "DesignSystem/CapsuleTag.h"

#include <cstdint>

namespace Zadizo {

// A count on an ink capsule, in digits of equal width.
class CountPill : public CapsuleTag
{
    Q_OBJECT

public:
    explicit CountPill(std::int64_t count, QWidget* parent = nullptr);

    void setCount(std::int64_t count) { setText(textFor(count)); }

    static QString textFor(std::int64_t count);
    // The micro size, weight forced to semibold, no tracking.
    static QFont pillFont();
};

} // namespace Zadizo
