#pragma once

#include "Features/ControlPanel/PanelState.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

class QMenu;

namespace Zadizo {

class ControlPanelModel;
class StatusDot;
class StyledButton;

// The event row's phone control: "Phone" starts a handover while no phone holds the controls; once one
// does, a menu of the phones, the event's end and the ways to extend it, add a phone or take the controls
// back.
class PhoneControl : public QWidget
{
    Q_OBJECT

public:
    explicit PhoneControl(ControlPanelModel& model, QWidget* parent = nullptr);

    void render(const PanelState& state);

private:
    void setMenu(const QList<RemotePhone>& phones, const std::optional<QDateTime>& endsBy);

    ControlPanelModel& m_model;
    StyledButton* m_phoneButton;
    StyledButton* m_menuButton;
    StatusDot* m_dot;
    QMenu* m_menu;
    // What the menu was last made from.
    std::optional<std::pair<QList<RemotePhone>, std::optional<QDateTime>>> m_shown;
};

} // namespace Zadizo
