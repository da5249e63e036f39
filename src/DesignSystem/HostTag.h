#pragma once

#include "DesignSystem/CapsuleTag.h"

namespace Zadizo {

// "Host", right after the host's own title.
class HostTag : public CapsuleTag
{
    Q_OBJECT

public:
    explicit HostTag(QWidget* parent = nullptr);
};

} // namespace Zadizo
