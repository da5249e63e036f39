/*
 * Shows the running event and puts its end behind two clicks. The arming buttons change endArmed
 * in the model and not the row; render() reads the flag back and lets the cross-fade switch
 * between the phone control with the arming link and the red capsule with "Keep going". Ending
 * itself goes straight to the model.
 */
#include "Features/ControlPanel/EventRow.h"

#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/CrossFade.h"
#include "Features/ControlPanel/PanelText.h"
#include "Features/Handover/PhoneControl.h"

#include <QHBoxLayout>

namespace Zadizo {

namespace {

// Each item comes with the space before it: {m_end, 0}, {m_keepGoing, 4} puts 4 pixels between the
// two. The layout makes the items children of the returned face, which itself has no parent yet.
QWidget* face(std::initializer_list<std::pair<QWidget*, int>> items)
{
    auto* face = new QWidget;
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    for (const auto& [item, leading] : items) {
        line->addSpacing(leading);
        line->addWidget(item, 0, Qt::AlignVCenter);
    }
    return face;
}

} // namespace

EventRow::EventRow(ControlPanelModel& model, QWidget* parent)
    : PanelRow(Theme::rowHeight, Theme::rowGutter, parent), m_model(model)
{
    setObjectName(QStringLiteral("EventRow"));
    m_title = new RowTitle(QString(), std::nullopt, Theme::title, false, model.clock());
    m_title->setObjectName(QStringLiteral("eventTitle"));
    m_phone = new PhoneControl(model);
    // Same words as the capsule below, but on the first face: this one arms.
    m_arm = new StyledButton(ButtonStyles::rowLinkStop, QStringLiteral("End event"));
    m_arm->setObjectName(QStringLiteral("armEndButton"));
    m_end = new StyledButton(ButtonStyles::capsuleStop, QStringLiteral("End event"));
    m_end->setObjectName(QStringLiteral("endEventButton"));
    m_keepGoing = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Keep going"));
    m_keepGoing->setObjectName(QStringLiteral("keepGoingButton"));
    // The phone control gives way to the armed end together with the link.
    m_endControls = new CrossFade(face({{m_phone, 0}, {m_arm, 0}}), face({{m_end, 0}, {m_keepGoing, 4}}),
                                  m_end, model.clock());
    m_endControls->setObjectName(QStringLiteral("endControls"));

    addWidget(m_title);
    addSpacing(8);
    addStretch();
    addWidget(m_endControls);

    connect(m_arm, &QAbstractButton::clicked, this, [this] { m_model.endArmed = true; });
    connect(m_keepGoing, &QAbstractButton::clicked, this, [this] { m_model.endArmed = false; });
    connect(m_end, &QAbstractButton::clicked, this, [this] {
        // Only an armed click ends: the capsule takes clicks while it fades out.
        if (m_model.endArmed.peek())
            m_model.endEvent();
    });
}

void EventRow::render(const PanelState& state)
{
    // Without an event the row keeps what it showed last, and the arming is not read.
    if (!state.event)
        return;
    m_title->setTitle(state.event->name);
    m_title->setSubtitle(state.endsBy
                             ? std::optional(QStringLiteral("Ends at ") + PanelText::timeOfDay(*state.endsBy))
                             : std::nullopt);
    m_phone->render(state);
    // Runs on each render with an event; setSecond() ignores an unchanged target, so a running
    // fade is not restarted.
    m_endControls->setSecond(m_model.endArmed());
}

} // namespace Zadizo
