/*
 * Sets up a presenter row with an "Admit" button after the trailing space, and refills the person
 * and the button's tooltip through setEntry().
 */
#include "Features/ControlPanel/DismissedRow.h"

#include "DesignSystem/PlainToolTip.h"

namespace Zadizo {

DismissedRow::DismissedRow(ControlPanelModel& model, QWidget* parent)
    : PresenterRow(Avatar::ghost, true, model, parent)
{
    setObjectName("DismissedRow");
    addTrailingSpace();
    m_admit = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Admit"));
    m_admit->setObjectName("admitButton");
    addWidget(m_admit);
    // The id is taken from m_entry at the click, so the button follows the entry the row holds
    // then.
    connect(m_admit, &QAbstractButton::clicked, this, [this] { admit(m_model, m_entry.presenter.id); });
}

void DismissedRow::setEntry(const PoolEntry& entry)
{
    showPerson(entry);
    PlainToolTip::set(m_admit, QStringLiteral("Add ") + entry.presenter.label() +
                                   QStringLiteral(" to the lineup after all"));
}

} // namespace Zadizo
