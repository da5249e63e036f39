#pragma once

#include "DesignSystem/HoverFlag.h"

#include <QWidget>

#include <cstdint>

namespace Zadizo {

// An initials avatar that turns into a drag grip under the pointer. The drag belongs to the row.
class GripAvatar : public QWidget
{
    Q_OBJECT

public:
    GripAvatar(const QString& initials, std::int64_t index, double size, bool ghost,
               QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    void setIndex(std::int64_t index);
    void setGhost(bool ghost);

    bool hovering() const { return m_hover->value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    std::int64_t m_index;
    double m_size;
    bool m_ghost;
    HoverFlag* m_hover;
};

} // namespace Zadizo
