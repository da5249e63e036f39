#pragma once

#include "DesignSystem/Tokens.h"

#include <QWidget>

#include <cstdint>

namespace Zadizo {

// A presenter's disc: initials on a palette colour, or a dashed ring for a ghost; ringed while live.
// Its layout size is size by size; the rings are drawn in room around it.
class InitialsAvatar : public QWidget
{
    Q_OBJECT

public:
    InitialsAvatar(const QString& initials, std::int64_t index, double size, bool ghost, bool live,
                   QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    void setIndex(std::int64_t index);
    void setGhost(bool ghost);
    void setLive(bool live);
    bool live() const { return m_live; }
    QColor discColor() const;

    // Caption below 32 points, bodyMedium from 32 on; shared by every disc with a text or symbol.
    static Tokens::TextStyle textStyleFor(double size);
    static void paintDisc(QPainter& painter, const QRectF& frame, const QString& initials, std::int64_t index,
                          bool ghost);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initials;
    std::int64_t m_index;
    double m_size;
    bool m_ghost;
    bool m_live;
};

} // namespace Zadizo
