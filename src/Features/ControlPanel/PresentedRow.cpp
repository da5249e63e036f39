#include "Features/ControlPanel/PresentedRow.h"

#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/Theme.h"

namespace Zadizo {

PresentedRow::PresentedRow(ControlPanelModel& model, Clock& clock, QWidget* parent)
    : PanelRow(Theme::compactRowHeight, Theme::rowGutter, parent)
{
    setObjectName("PresentedRow");
    m_avatar = new InitialsAvatar(QString(), 0, Theme::avatar, false, false);
    addWidget(m_avatar);
    addSpacing(8);
    m_title = new RowTitle(QString(), std::nullopt, Theme::row, true, clock);
    addWidget(m_title);
    addSpacing(8);
    addStretch();
    auto* done = new RowStatus(QStringLiteral("✓"), RowStatus::Tone::dim);
    done->setObjectName("status");
    addWidget(new Padded(done, 0, 8));
    m_requeue = requeueButton(model, [this] { return m_entry.presenter.id; });
    addWidget(m_requeue);
}

void PresentedRow::setEntry(const PoolEntry& entry)
{
    m_entry = entry;
    m_avatar->setInitials(entry.presenter.initials());
    m_avatar->setIndex(entry.index);
    m_title->setTitle(entry.presenter.label());
    setRequeueHelp(*m_requeue, entry.presenter);
}

} // namespace Zadizo
