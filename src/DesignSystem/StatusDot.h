#pragma once

#include <QWidget>

namespace Zadizo {

// A six-point dot: filled green when on, else an empty grey ring.
class StatusDot : public QWidget
{
    Q_OBJECT

public:
    explicit StatusDot(bool on, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on;
};

} // namespace Zadizo
