#include "MenuBarShell/KeyablePanel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace Zadizo {

KeyablePanel::KeyablePanel(QWidget* parent) : QWidget(parent) {}

void KeyablePanel::keyPressEvent(QKeyEvent* event)
{
    // Only Ctrl+Q itself; with any other modifier the key goes on as usual.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Q && modifiers == Qt::ControlModifier) {
        event->accept();
        if (quitRequested)
            quitRequested();
        else
            QCoreApplication::quit();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KeyablePanel::mousePressEvent(QMouseEvent* event)
{
    // Presses the content leaves unhandled arrive here; in the title strip they move the panel.
    if (event->button() != Qt::LeftButton || event->position().y() >= titleStripHeight) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Without a window manager that moves windows, the panel follows the pointer itself.
    m_grab = event->position().toPoint();
}

void KeyablePanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_grab) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    move(event->globalPosition().toPoint() - *m_grab);
}

void KeyablePanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_grab) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_grab.reset();
}

void KeyablePanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (moved)
        moved();
}

void KeyablePanel::closeEvent(QCloseEvent* event)
{
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void KeyablePanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && minimized)
        minimized();
}

} // namespace Zadizo
