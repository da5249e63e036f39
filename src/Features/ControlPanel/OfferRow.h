#pragma once

#include "DesignSystem/PanelRow.h"

#include <QString>

namespace Zadizo {

class ControlPanelModel;
class RowTitle;
class StyledButton;

// One event the launch group offers: its name over a detail line, and the button that launches it.
class OfferRow : public PanelRow
{
    Q_OBJECT

public:
    // A prepared event launches, the one that ended last relaunches; both start the event of the row's id.
    enum class Action { launch, relaunch };
    struct Offer
    {
        QString name;
        QString detail;
        Action action = Action::launch;
        QString id;
        friend bool operator==(const Offer&, const Offer&) = default;
    };

    OfferRow(ControlPanelModel& model, const Offer& offer, QWidget* parent = nullptr);

    void setOffer(const Offer& offer);
    const Offer& offer() const { return m_offer; }
    RowTitle* title() const { return m_title; }
    StyledButton* button() const { return m_button; }

private:
    ControlPanelModel& m_model;
    Offer m_offer;
    RowTitle* m_title;
    StyledButton* m_button;
};

} // namespace Zadizo
