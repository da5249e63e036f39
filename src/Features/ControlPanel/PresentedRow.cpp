/*
 * Lays out one person who has presented, with a dim check mark and a requeue button; setEntry()
 * then fills in the person.
 */
#include "Features/ControlPanel/PresentedRow.h"

#include "DesignSystem/RowStatus.h"

namespace Zadizo {

PresentedRow::PresentedRow(ControlPanelModel& model, QWidget* parent)
    : PresenterRow(Avatar::initials, true, model, parent)
{
    setObjectName("PresentedRow");
    addTrailingSpace();
    auto* done = new RowStatus(QStringLiteral("✓"), RowStatus::Tone::dim);
    done->setObjectName("status");
    addWidget(new Padded(done, 0, 8));
    // m_entry is read at the click, since setEntry() fills it after construction.
    m_requeue = requeueButton(model, [this] { return m_entry.presenter.id; });
    addWidget(m_requeue);
}

void PresentedRow::setEntry(const PoolEntry& entry)
{
    showPerson(entry);
    setRequeueHelp(*m_requeue, entry.presenter);
}

} // namespace Zadizo
