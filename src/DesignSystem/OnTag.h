#pragma once

#include "DesignSystem/CapsuleTag.h"

namespace Zadizo {

// A short green label for something on stage or on show.
class OnTag : public CapsuleTag
{
    Q_OBJECT

public:
    explicit OnTag(const QString& text, QWidget* parent = nullptr);
};

} // namespace Zadizo
