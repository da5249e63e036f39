#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

namespace Zadizo {

// The floating panel's window: frameless, so it moves by its title strip and closes and minimizes through
// the controller's hooks; Ctrl+Q in it asks to quit the application.
class KeyablePanel : public QWidget
{
    Q_OBJECT

public:
    // Height of the strip at the top by which the host drags the panel.
    static constexpr int titleStripHeight = 40;

    explicit KeyablePanel(QWidget* parent = nullptr);

    // Asked when the panel is about to close; false keeps it open.
    std::function<bool()> shouldClose;
    std::function<void()> moved;
    std::function<void()> minimized;
    // Ctrl+Q; unset, the application quits at once.
    std::function<void()> quitRequested;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where in the panel the pointer took hold, while the panel is dragged by hand.
    std::optional<QPoint> m_grab;
};

} // namespace Zadizo
