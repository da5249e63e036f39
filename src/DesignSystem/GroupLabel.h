#pragma once

#include "DesignSystem/PanelRow.h"

class QLabel;

namespace Zadizo {

// A section label at the leading edge of its own 32-point row.
class GroupLabel : public PanelRow
{
    Q_OBJECT

public:
    explicit GroupLabel(const QString& title, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }

private:
    QLabel* m_label;
};

} // namespace Zadizo
