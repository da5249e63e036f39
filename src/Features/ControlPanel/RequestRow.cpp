/*
 * Shows one open request: the person, then the status word or a Dismiss link in the same place,
 * then Admit. setEntry() fills in the texts, while the hover flag calls refresh() to swap word and
 * link. Both click handlers read the id from m_entry at the moment of the click, not when the row
 * is built.
 */
#include "Features/ControlPanel/RequestRow.h"

#include "DesignSystem/HoverFlag.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowStatus.h"
#include "Features/ControlPanel/ControlPanelModel.h"

namespace Zadizo {

RequestRow::~RequestRow()
{
    // Goes first, while the row is still whole, because the flag holds a callback into refresh().
    delete m_hover;
}

RequestRow::RequestRow(ControlPanelModel& model, QWidget* parent)
    : PresenterRow(Avatar::ghost, false, model, parent)
{
    setObjectName("RequestRow");
    addTrailingSpace();
    m_dismiss = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Dismiss"));
    m_dismiss->setObjectName("dismissButton");
    m_dismissRoom = new Padded(m_dismiss, 0, 8);
    addWidget(m_dismissRoom);
    m_status = new RowStatus(QString(), RowStatus::Tone::muted);
    m_status->setObjectName("status");
    m_statusRoom = new Padded(m_status, 0, 8);
    addWidget(m_statusRoom);
    auto* admitButton = new StyledButton(ButtonStyles::capsulePrimarySmall, QStringLiteral("Admit"));
    admitButton->setObjectName("admitButton");
    addWidget(admitButton);

    // Made after both rooms, which refresh() switches; refresh() in turn reads m_hover, so the
    // first explicit call waits until the end.
    m_hover = new HoverFlag(this, [this] { refresh(); });
    connect(m_dismiss, &QAbstractButton::clicked, this,
            [this] { m_model.lineup.dismissRequest(m_entry.presenter.id); });
    connect(admitButton, &QAbstractButton::clicked, this, [this] { admit(m_model, m_entry.presenter.id); });
    refresh();
}

bool RequestRow::hovering() const
{
    return m_hover->value();
}

void RequestRow::setEntry(const PoolEntry& entry)
{
    showPerson(entry);
    m_status->setText(statusLabel(entry.presenter));
    PlainToolTip::set(m_dismiss, QStringLiteral("Don't add ") + entry.presenter.label() +
                                     QStringLiteral(" to the lineup"));
}

void RequestRow::refresh()
{
    // Exactly one of the two rooms shows.
    m_dismissRoom->setVisible(hovering());
    m_statusRoom->setVisible(!hovering());
}

} // namespace Zadizo
