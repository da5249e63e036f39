#pragma once

#include <QWidget>

namespace Zadizo {

// Where a dragged row will land: a 2-point ink bar drawn 1 point higher than its layout place, so it
// straddles the edge between the rows around it.
class InsertionLine : public QWidget
{
    Q_OBJECT

public:
    explicit InsertionLine(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Zadizo
