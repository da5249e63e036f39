#pragma once

#include "DesignSystem/KeyedRows.h"
#include "DesignSystem/PanelGroup.h"
#include "Features/ControlPanel/OfferRow.h"

class QLabel;

namespace Zadizo {

class ControlPanelModel;
class FoldRow;
class GroupLabel;
class PanelCheckbox;
class PanelField;
class StyledButton;
struct PanelState;

// What the panel offers while no event runs: the event that ended last to run again, today's prepared
// events, and a form that launches a new event at once.
class LaunchGroup : public PanelGroup
{
    Q_OBJECT

public:
    explicit LaunchGroup(ControlPanelModel& model, QWidget* parent = nullptr);

    // Reads the folds, the draft name, the audience choice and the launch warning from the model.
    void render(const PanelState& state);

private:
    ControlPanelModel& m_model;
    FoldRow* m_pastFold;
    GroupLabel* m_justEnded;
    QWidget* m_endedRows;
    KeyedRows<OfferRow::Offer, OfferRow> m_ended;
    GroupLabel* m_today;
    QWidget* m_draftRows;
    KeyedRows<OfferRow::Offer, OfferRow> m_drafts;
    FoldRow* m_quickLaunchFold;
    GroupLabel* m_newEvent;
    QWidget* m_form;
    PanelField* m_name;
    StyledButton* m_launch;
    PanelCheckbox* m_audience;
    QLabel* m_warning;
};

} // namespace Zadizo
