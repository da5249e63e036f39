/*
 * Lays out the host's avatar, the title "You" and the host tag, with a play button at the trailing
 * end that has the model bring up the host's screen. The content is set at construction, so there
 * is no render step.
 */
#include "Features/ControlPanel/HostRow.h"

#include "DesignSystem/HostAvatar.h"
#include "DesignSystem/HostTag.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/PresenterRowParts.h"

namespace Zadizo {

HostRow::HostRow(ControlPanelModel& model, QWidget* parent)
    : PanelRow(Theme::compactRowHeight, Theme::rowGutter, parent)
{
    setObjectName("HostRow");
    addWidget(new HostAvatar(Theme::avatar, false));
    addSpacing(8);
    addWidget(new RowTitle(QStringLiteral("You"), std::nullopt, Theme::row, false, model.clock()));
    addWidget(new Padded(new HostTag, 8, 0));
    addStretch();
    m_bringUp = StyledButton::symbol(ButtonStyles::rowIcon, QStringLiteral("play.fill"));
    m_bringUp->setObjectName("bringUpButton");
    PlainToolTip::set(m_bringUp, QStringLiteral("Bring up your own screen"));
    addWidget(m_bringUp);
    // Holds the model by reference, so the model must outlive the row.
    connect(m_bringUp, &QAbstractButton::clicked, this, [&model] { model.bringUpYou(); });
}

} // namespace Zadizo
