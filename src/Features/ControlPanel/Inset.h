#pragma once

#include <QMargins>

class QWidget;

namespace Zadizo {

// The item in a box that leaves the given room around it.
QWidget* inset(QWidget* item, const QMargins& room);

} // namespace Zadizo
