#pragma once

#include <QObject>
#include <QRegion>
#include <QSize>

class QWidget;

namespace Zadizo {

class Compositing;

// A window that draws a rounded surface on clear pixels. Without a compositing desktop those pixels show
// black, so the window is cut to its outline instead (X's shape of the window), following its size; with
// one the window stays whole and its antialiased corners blend with what lies beneath.
class RoundedWindowShape : public QObject
{
    Q_OBJECT

public:
    // Both must outlive the shape.
    RoundedWindowShape(QWidget& window, double radius, Compositing& compositing);

    bool cut() const { return m_cut; }
    // The pixels whose centres lie inside a rounded rectangle of the size.
    static QRegion outline(QSize size, double radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QWidget& m_window;
    double m_radius;
    Compositing& m_compositing;
    bool m_cut = false;
};

} // namespace Zadizo
