#pragma once

#include "Features/ControlPanel/PanelState.h"

#include <QWidget>

#include <optional>

class QLabel;
class QMenu;

namespace Zadizo {

class ControlPanelModel;
class StatusDot;
class StyledButton;

// The title strip's pill for the venue screen: the connected screen's name, opening a menu to switch
// screens or disconnect; without a connected screen, a pill that says so and does nothing.
class VenueStatusPill final : public QWidget
{
public:
    explicit VenueStatusPill(ControlPanelModel& model, QWidget* parent = nullptr);

    void render(const PanelState& state);

    QMenu* menu() const { return m_menu; }

private:
    void fillMenu(const QList<VenueScreen>& screens, const VenueScreen& connected);

    ControlPanelModel& m_model;
    StyledButton* m_menuPill;
    QLabel* m_name;
    StyledButton* m_staticPill;
    QMenu* m_menu;
    std::optional<VenueState> m_shown;
};

} // namespace Zadizo
