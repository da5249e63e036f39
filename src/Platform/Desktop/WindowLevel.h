#pragma once

class QWidget;

namespace Zadizo {

// How high a floating window stands: above other applications' windows, or raised above everything,
// full-screen windows of this application included.
enum class WindowLevel { Floating, Elevated };

// Makes a frameless tool window that stays above other applications' windows on every virtual desktop and
// is shown without taking the focus. Call it before the window is shown.
void prepareFloatingWindow(QWidget& window);

// Makes a frameless window that covers a display: it stays on top on every virtual desktop, out of the task
// bar and the pager, lets every click through to what lies under it and never takes the focus. Call it
// before the window is shown.
void prepareCoverWindow(QWidget& window);

// Applies the level to a window prepared by prepareFloatingWindow or prepareCoverWindow.
void setWindowLevel(QWidget& window, WindowLevel level);

// The level last applied; Floating for a window never given one.
WindowLevel windowLevel(const QWidget& window);

} // namespace Zadizo
