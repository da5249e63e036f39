/*
 * Fills a title and a button from one offer. The constructor creates both without text and ends in
 * setOffer, so a new row and one that is given another offer get their texts and style the same
 * way. The click handler reads the stored offer's id at the moment of the click, so it needs no
 * reconnecting.
 */
#include "Features/ControlPanel/OfferRow.h"

#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"

namespace Zadizo {

OfferRow::OfferRow(ControlPanelModel& model, const Offer& offer, QWidget* parent)
    : PanelRow(Theme::rowHeight, Theme::rowGutter, parent), m_model(model),
      m_title(new RowTitle(QString(), QString(), Theme::row, false, model.clock(), this)),
      m_button(new StyledButton(ButtonStyles::capsulePrimary, QString(), this))
{
    setObjectName(QStringLiteral("OfferRow"));
    m_title->setObjectName(QStringLiteral("title"));
    m_button->setObjectName(QStringLiteral("offerButton"));
    addWidget(m_title);
    addSpacing(8);
    addStretch();
    addWidget(m_button);
    // The session queues the launch; the launched event arrives with its next snapshot.
    connect(m_button, &StyledButton::clicked, this, [this] { m_model.lineup.launchEvent(m_offer.id); });
    setOffer(offer);
}

void OfferRow::setOffer(const Offer& offer)
{
    m_offer = offer;
    m_title->setTitle(offer.name);
    m_title->setSubtitle(offer.detail);
    // The action changes only the look and the label; a click calls launchEvent with the id in
    // both cases.
    const bool relaunch = offer.action == Action::relaunch;
    m_button->setButtonStyle(relaunch ? ButtonStyles::capsuleSecondary : ButtonStyles::capsulePrimary);
    m_button->setLabel(relaunch ? QStringLiteral("Relaunch") : QStringLiteral("Launch"));
}

} // namespace Zadizo
