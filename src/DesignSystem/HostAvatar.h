#pragma once

#include <QWidget>

namespace Zadizo {

// The host's own disc: a person symbol on ink; ringed while live.
class HostAvatar : public QWidget
{
    Q_OBJECT

public:
    HostAvatar(double size, bool live, QWidget* parent = nullptr);

    void setLive(bool live);
    bool live() const { return m_live; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
    bool m_live;
};

} // namespace Zadizo
