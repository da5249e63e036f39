#pragma once

#include <QWidget>

class QVBoxLayout;

namespace Zadizo {

// The rounded card that holds one group's rows, stacked without spacing. Rows bring their own side
// insets.
class PanelGroup : public QWidget
{
    Q_OBJECT

public:
    explicit PanelGroup(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    QVBoxLayout* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_content;
};

} // namespace Zadizo
