/*
 * Shows one search match with the controls that fit its status. The constructor makes every
 * control once, and setEntry() then shows or hides them, so the same row can follow a person from
 * request to stage and back to the queue. The handlers read the id from m_entry when they run.
 */
#include "Features/ControlPanel/SearchResultRow.h"

#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/OnTag.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowStatus.h"
#include "Features/ControlPanel/ControlPanelModel.h"

namespace Zadizo {

SearchResultRow::SearchResultRow(ControlPanelModel& model, QWidget* parent)
    : PresenterRow(Avatar::initials, false, model, parent)
{
    setObjectName("SearchResultRow");
    addTrailingSpace();
    m_status = new RowStatus(QString(), RowStatus::Tone::muted);
    m_status->setObjectName("status");
    m_statusRoom = new Padded(m_status, 0, 8);
    addWidget(m_statusRoom);
    m_admit = new StyledButton(ButtonStyles::capsulePrimarySmall, QStringLiteral("Admit"));
    m_admit->setObjectName("admitButton");
    addWidget(m_admit);
    m_bringUp = StyledButton::symbol(ButtonStyles::rowIcon, QStringLiteral("play.fill"));
    m_bringUp->setObjectName("bringUpButton");
    addWidget(m_bringUp);
    m_onStage = new OnTag(QStringLiteral("On stage"));
    m_onStage->setObjectName("onStage");
    addWidget(m_onStage);
    // The id is handed over as a function, so it is looked up in m_entry later; no entry has been
    // set at this point.
    m_requeue = requeueButton(model, [this] { return m_entry.presenter.id; });
    addWidget(m_requeue);

    connect(m_admit, &QAbstractButton::clicked, this, [this] { admit(m_model, m_entry.presenter.id); });
    connect(m_bringUp, &QAbstractButton::clicked, this, [this] { m_model.bringUp(m_entry.presenter.id); });
}

void SearchResultRow::setEntry(const PoolEntry& entry)
{
    using Status = Presenter::Status;
    showPerson(entry);
    const Presenter& p = entry.presenter;
    const Status s = p.status;
    initials()->setGhost(s == Status::invited);
    initials()->setLive(s == Status::presenting);

    // A dismissed request counts as a request here, so searching for the person is a way to admit
    // them after all.
    const bool isRequest = s == Status::requested || s == Status::dismissed;
    const bool onTheWay = s == Status::joined || s == Status::ready;
    // While presenting, the "On stage" tag stands in for the status word.
    m_statusRoom->setVisible(s != Status::presenting);
    m_status->setText(statusLabel(p));
    // The word alone ends an invited row; before an action it keeps its gap.
    m_statusRoom->setPadding(0, s == Status::invited ? 0 : 8);
    // The conditions from here to the requeue button exclude one another. A ready person gets the
    // word and the play button, a done one the word and requeue, an invited one the word alone.
    m_admit->setVisible(isRequest);
    m_bringUp->setVisible(onTheWay);
    m_onStage->setVisible(s == Status::presenting);
    m_requeue->setVisible(s == Status::done);
    PlainToolTip::set(m_bringUp, QStringLiteral("Bring up ") + p.label());
    setRequeueHelp(*m_requeue, p);
}

} // namespace Zadizo
