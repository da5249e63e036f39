#include "Features/ControlPanel/DismissedRow.h"

#include "DesignSystem/PlainToolTip.h"

namespace Zadizo {

DismissedRow::DismissedRow(ControlPanelModel& model, Clock& clock, QWidget* parent)
    : PresenterRow(Avatar::ghost, true, clock, parent)
{
    setObjectName("DismissedRow");
    addTrailingSpace();
    m_admit = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Admit"));
    m_admit->setObjectName("admitButton");
    addWidget(m_admit);
    connect(m_admit, &QAbstractButton::clicked, this, [this, &model] { admit(model, m_entry.presenter.id); });
}

void DismissedRow::setEntry(const PoolEntry& entry)
{
    showPerson(entry);
    PlainToolTip::set(m_admit, QStringLiteral("Add ") + entry.presenter.label() +
                                   QStringLiteral(" to the lineup after all"));
}

} // namespace Zadizo
