/*
 * Puts an item into a new parentless box, whose layout takes the item over and keeps the margins
 * around it.
 */
#include "Features/ControlPanel/Inset.h"

#include <QVBoxLayout>
#include <QWidget>

namespace Zadizo {

QWidget* inset(QWidget* item, const QMargins& room)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(room);
    layout->setSpacing(0);
    layout->addWidget(item);
    return box;
}

} // namespace Zadizo
