#pragma once

#include <QWidget>

namespace Zadizo {

// A hairline between rows, inset 8 at both sides.
class RowDivider : public QWidget
{
    Q_OBJECT

public:
    explicit RowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Zadizo
