#pragma once

#include <functional>

class QObject;

namespace Zadizo {

// Ties a view's render to the view's life. render() runs at once, reading the models under tracking;
// after any field it read changes it runs again on a later turn, once for a whole burst of changes, and
// re-arms. Once owner is destroyed it never runs again, also when a change was already on its way.
// One bound render per widget tree: the render updates the tree's widgets in place through their
// setters; keyed rows keep list rows by id.
void bindRender(QObject& owner, std::function<void()> render);

} // namespace Zadizo
