#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace Zadizo {

// A view's one `hovering` flag: true while the pointer is over the widget, false when it leaves or the
// widget is hidden; never animated. Calls `changed` after each change.
// An owner whose `changed` reaches its own members deletes the flag in its destructor: a widget destroyed
// under the pointer sends itself the leave when only its QWidget part is left.
class HoverFlag : public QObject
{
    Q_OBJECT

public:
    HoverFlag(QWidget* widget, std::function<void()> changed);

    bool value() const { return m_hovering; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(bool hovering);

    std::function<void()> m_changed;
    bool m_hovering = false;
    bool m_missed = false;
};

} // namespace Zadizo
