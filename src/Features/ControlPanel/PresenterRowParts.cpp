/*
 * Packs people with their colour index into PoolEntry values and shows them on the start of a row:
 * the constructor makes an empty avatar and title, and showPerson() fills them. The free functions
 * give rows their status word and the actions on the line-up, which also empty the model's search.
 */
#include "Features/ControlPanel/PresenterRowParts.h"

#include "DesignSystem/GripAvatar.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"

#include <QHBoxLayout>

namespace Zadizo {

QList<PoolEntry> entriesOf(const QList<Presenter>& people, const PanelState& state)
{
    QList<PoolEntry> entries;
    entries.reserve(people.size());
    for (const Presenter& p : people)
        entries.append({p, state.avatarIndex(p)});
    return entries;
}

QString statusLabel(const Presenter& presenter)
{
    switch (presenter.status) {
    case Presenter::Status::requested:
        return presenter.askedAgain ? QStringLiteral("Asked again") : QStringLiteral("Requested");
    case Presenter::Status::dismissed:
        return QStringLiteral("Dismissed");
    case Presenter::Status::invited:
        return QStringLiteral("Invited");
    case Presenter::Status::joined:
        return QStringLiteral("Joined");
    case Presenter::Status::ready:
        return QStringLiteral("Sharing");
    case Presenter::Status::presenting:
        return QStringLiteral("On stage");
    case Presenter::Status::done:
        return QStringLiteral("Presented");
    }
    // A value with no case above gives an empty word; leaving out `default` lets a compiler warn
    // about a missing status.
    return {};
}

PresenterRow::PresenterRow(Avatar avatar, bool dimmed, ControlPanelModel& model, QWidget* parent)
    : PanelRow(Theme::compactRowHeight, Theme::rowGutter, parent), m_model(model)
{
    // Exactly one of m_grip and m_initials is made and the other stays null; showPerson() tells by
    // m_grip which one to fill.
    if (avatar == Avatar::grip) {
        m_grip = new GripAvatar(QString(), 0, Theme::avatar, false);
        addWidget(m_grip);
    } else {
        m_initials = new InitialsAvatar(QString(), 0, Theme::avatar, avatar == Avatar::ghost, false);
        addWidget(m_initials);
    }
    addSpacing(8);
    m_title = new RowTitle(QString(), std::nullopt, Theme::row, dimmed, model.clock());
    addWidget(m_title);
}

void PresenterRow::addTrailingSpace()
{
    addSpacing(8);
    addStretch();
}

void PresenterRow::showPerson(const PoolEntry& entry)
{
    m_entry = entry;
    const QString initials = entry.presenter.initials();
    if (m_grip) {
        m_grip->setInitials(initials);
        m_grip->setIndex(entry.index);
    } else {
        m_initials->setInitials(initials);
        m_initials->setIndex(entry.index);
    }
    m_title->setTitle(entry.presenter.label());
}

// The layout makes `item` a child of this widget. The fixed size policy keeps a row from
// stretching it, so spare width does not widen the room around the item.
Padded::Padded(QWidget* item, int leading, int trailing, QWidget* parent)
    : QWidget(parent), m_line(new QHBoxLayout(this)), m_item(item)
{
    m_line->setSpacing(0);
    m_line->addWidget(item, 0, Qt::AlignVCenter);
    setPadding(leading, trailing);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Padded::setPadding(int leading, int trailing)
{
    m_line->setContentsMargins(leading, 0, trailing, 0);
}

// Emptying the search also closes the matches, since the pool hides them for an empty text.
void admit(ControlPanelModel& model, const QString& id)
{
    model.lineup.admitRequest(id);
    model.search = QString();
}

// `id` is a function because a row makes its button before it has an entry. The button is the
// connection's context, so the handler ends with it; `model` is held by reference and must outlive
// the button.
StyledButton* requeueButton(ControlPanelModel& model, std::function<QString()> id, QWidget* parent)
{
    auto* button =
        StyledButton::symbol(ButtonStyles::rowIconLink, QStringLiteral("arrow.uturn.backward"), parent);
    button->setObjectName("requeueButton");
    QObject::connect(button, &QAbstractButton::clicked, button, [&model, id = std::move(id)] {
        model.lineup.requeuePresenter(id());
        model.search = QString();
    });
    return button;
}

void setRequeueHelp(StyledButton& button, const Presenter& presenter)
{
    PlainToolTip::set(&button,
                      QStringLiteral("Put ") + presenter.label() + QStringLiteral(" back in the pool"));
}

} // namespace Zadizo
