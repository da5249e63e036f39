#include "Features/ControlPanel/RequestRow.h"

#include "DesignSystem/HoverFlag.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"

namespace Zadizo {

RequestRow::RequestRow(ControlPanelModel& model, Clock& clock, QWidget* parent)
    : PanelRow(Theme::compactRowHeight, Theme::rowGutter, parent), m_model(model)
{
    setObjectName("RequestRow");
    m_avatar = new InitialsAvatar(QString(), 0, Theme::avatar, true, false);
    addWidget(m_avatar);
    addSpacing(8);
    m_title = new RowTitle(QString(), std::nullopt, Theme::row, false, clock);
    addWidget(m_title);
    addSpacing(8);
    addStretch();
    m_dismiss = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Dismiss"));
    m_dismiss->setObjectName("dismissButton");
    m_dismissRoom = new Padded(m_dismiss, 0, 8);
    addWidget(m_dismissRoom);
    m_status = new RowStatus(QString(), RowStatus::Tone::muted);
    m_status->setObjectName("status");
    m_statusRoom = new Padded(m_status, 0, 8);
    addWidget(m_statusRoom);
    m_admit = new StyledButton(ButtonStyles::capsulePrimarySmall, QStringLiteral("Admit"));
    m_admit->setObjectName("admitButton");
    addWidget(m_admit);

    m_hover = new HoverFlag(this, [this] { refresh(); });
    connect(m_dismiss, &QAbstractButton::clicked, this,
            [this] { m_model.lineup.dismissRequest(m_entry.presenter.id); });
    connect(m_admit, &QAbstractButton::clicked, this, [this] { admit(m_model, m_entry.presenter.id); });
    refresh();
}

bool RequestRow::hovering() const
{
    return m_hover->value();
}

void RequestRow::setEntry(const PoolEntry& entry)
{
    m_entry = entry;
    const Presenter& p = entry.presenter;
    m_avatar->setInitials(p.initials());
    m_avatar->setIndex(entry.index);
    m_title->setTitle(p.label());
    m_status->setText(statusLabel(p));
    PlainToolTip::set(m_dismiss, QStringLiteral("Don't add ") + p.label() + QStringLiteral(" to the lineup"));
    refresh();
}

void RequestRow::refresh()
{
    m_dismissRoom->setVisible(hovering());
    m_statusRoom->setVisible(!hovering());
}

} // namespace Zadizo
