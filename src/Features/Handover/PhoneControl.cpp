/*
 * Shows one of two buttons in the same place, depending on whether the state lists any phones.
 * Without phones, a click opens the handover; with phones, it pops up a menu whose entries act on
 * the lineup, the handover or the panel model. Both buttons and the menu are built once, and
 * render() then switches between them and refreshes the menu. Nothing is changed here on a click:
 * the control looks different once render() is given a new state.
 */
#include "Features/Handover/PhoneControl.h"

#include "DesignSystem/PlainMenuText.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/StatusDot.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/PanelText.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Handover/MarkedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace Zadizo {

namespace {

// A disabled action serves as a line of information: it can be read in the menu but not chosen.
void addLine(QMenu& menu, const QString& text)
{
    menu.addAction(plainMenuText(text))->setEnabled(false);
}

} // namespace

PhoneControl::PhoneControl(ControlPanelModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("PhoneControl"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_phoneButton = new StyledButton(
        ButtonStyles::rowLink,
        new MarkedLabel(MarkedLabel::symbol(QStringLiteral("iphone"), Theme::bodyMedium.size),
                        QStringLiteral("Phone"), 4, MarkedLabel::Order::markFirst),
        this);
    m_phoneButton->setObjectName(QStringLiteral("phoneButton"));
    PlainToolTip::set(m_phoneButton, QStringLiteral("Run this event from your phone"));
    connect(m_phoneButton, &StyledButton::clicked, this, [this] { m_model.handover.open(); });
    layout->addWidget(m_phoneButton);

    // The dot is kept as a member because render() switches it, while the label and the button
    // around it stay the same.
    m_dot = new StatusDot(false);
    m_dot->setObjectName(QStringLiteral("phoneDot"));
    m_menuButton = new StyledButton(
        ButtonStyles::rowLink,
        new MarkedLabel(m_dot, QStringLiteral("Phone"), 6, MarkedLabel::Order::markFirst), this);
    m_menuButton->setObjectName(QStringLiteral("phoneMenuButton"));
    PlainToolTip::set(m_menuButton,
                      QStringLiteral("Your phone has the controls. Click to extend the event, add a "
                                     "phone, or take them back"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("phoneMenu"));
    // The menu opens at the button's bottom left corner. popup() returns at once, so renders go on
    // while the menu is open.
    connect(m_menuButton, &StyledButton::clicked, this,
            [this] { m_menu->popup(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
    layout->addWidget(m_menuButton);
    m_menuButton->hide();
}

void PhoneControl::render(const PanelState& state)
{
    const bool handedOver = !state.phones.isEmpty();
    m_phoneButton->setVisible(!handedOver);
    m_menuButton->setVisible(handedOver);
    // One connected phone is enough to light the dot; the menu tells which of them it is.
    m_dot->setOn(std::any_of(state.phones.begin(), state.phones.end(),
                             [](const RemotePhone& phone) { return phone.connected; }));
    // With no phones the menu keeps its old entries behind the hidden button. They still match
    // m_shown, so the same list coming back needs no rebuild.
    if (handedOver)
        setMenu(state.phones, state.endsBy);
}

void PhoneControl::setMenu(const QList<RemotePhone>& phones, const std::optional<QDateTime>& endsBy)
{
    // Remade only when what it lists changed, so an open menu is left alone between changes.
    if (m_shown && m_shown->first == phones && m_shown->second == endsBy)
        return;
    m_shown = {phones, endsBy};
    // Clearing deletes the actions the menu owns and their connections with them, so a rebuild
    // does not leave a click wired twice.
    m_menu->clear();
    for (const RemotePhone& phone : phones)
        addLine(*m_menu, phone.label + (phone.connected ? QStringLiteral(": connected")
                                                        : QStringLiteral(": not connected")));
    // An event without an end time gets neither the end line nor the entries that extend it.
    if (endsBy) {
        m_menu->addSeparator();
        addLine(*m_menu, QStringLiteral("Ends at ") + PanelText::timeOfDay(*endsBy));
        connect(m_menu->addAction(QStringLiteral("Extend 30 minutes")), &QAction::triggered, this,
                [this] { m_model.lineup.extendEvent(30); });
        connect(m_menu->addAction(QStringLiteral("Extend 1 hour")), &QAction::triggered, this,
                [this] { m_model.lineup.extendEvent(60); });
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Add another phone…")), &QAction::triggered, this,
            [this] { m_model.handover.open(); });
    connect(m_menu->addAction(QStringLiteral("Take back the controls")), &QAction::triggered, this,
            [this] { m_model.takeBack(); });
}

} // namespace Zadizo
