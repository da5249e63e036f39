#include "Features/ControlPanel/DismissedRow.h"

#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"

namespace Zadizo {

DismissedRow::DismissedRow(ControlPanelModel& model, Clock& clock, QWidget* parent)
    : PanelRow(Theme::compactRowHeight, Theme::rowGutter, parent)
{
    setObjectName("DismissedRow");
    m_avatar = new InitialsAvatar(QString(), 0, Theme::avatar, true, false);
    addWidget(m_avatar);
    addSpacing(8);
    m_title = new RowTitle(QString(), std::nullopt, Theme::row, true, clock);
    addWidget(m_title);
    addSpacing(8);
    addStretch();
    m_admit = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Admit"));
    m_admit->setObjectName("admitButton");
    addWidget(m_admit);
    connect(m_admit, &QAbstractButton::clicked, this, [this, &model] { admit(model, m_entry.presenter.id); });
}

void DismissedRow::setEntry(const PoolEntry& entry)
{
    m_entry = entry;
    m_avatar->setInitials(entry.presenter.initials());
    m_avatar->setIndex(entry.index);
    m_title->setTitle(entry.presenter.label());
    PlainToolTip::set(m_admit, QStringLiteral("Add ") + entry.presenter.label() +
                                   QStringLiteral(" to the lineup after all"));
}

} // namespace Zadizo
