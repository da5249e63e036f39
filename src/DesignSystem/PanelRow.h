#pragma once

#include <QWidget>

class QHBoxLayout;

namespace Zadizo {

// One row of fixed height: its items side by side, centred vertically, no spacing, `gutter` at both ends.
// Items sit in the middle unless the row holds a stretch.
class PanelRow : public QWidget
{
    Q_OBJECT

public:
    PanelRow(double height, double gutter, QWidget* parent = nullptr);

    void addWidget(QWidget* item, int stretch = 0);
    void addStretch();
    void addSpacing(double points);

private:
    QHBoxLayout* m_line;
    int m_end = 0; // position of the trailing centring spacer
};

} // namespace Zadizo
