/*
 * Shows a queued person and offers to copy their link, bring them up, remove them in two steps or
 * drag the row. The entry, the hover flag and m_removing decide what is visible, and a change to
 * one of them ends in refresh(), which sets the parts anew. Mouse events become a drag through
 * m_pressAt and m_dragging, but the row only reports it through `dragged` and `dropped`: the pool
 * moves the row and calls setLifted() for the ground that paintEvent() draws.
 */
#include "Features/ControlPanel/QueueRow.h"

#include "DesignSystem/GripAvatar.h"
#include "DesignSystem/HoverFlag.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/CrossFade.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Zadizo {

// The flag's callback uses m_hover and the row's controls, so the flag goes first, while the row
// is still whole.
QueueRow::~QueueRow()
{
    delete m_hover;
}

QueueRow::QueueRow(ControlPanelModel& model, PlainTextClipboard& clipboard, QWidget* parent)
    : PresenterRow(Avatar::grip, false, model, parent), m_clipboard(clipboard)
{
    setObjectName("QueueRow");
    m_removeIcon = StyledButton::symbol(ButtonStyles::rowIconRemove, QStringLiteral("xmark"));
    m_removeIcon->setObjectName("removeIcon");
    m_removeIconRoom = new Padded(m_removeIcon, 8, 0);
    addWidget(m_removeIconRoom);
    addTrailingSpace();

    auto* resting = new QWidget;
    auto* restingLine = new QHBoxLayout(resting);
    restingLine->setContentsMargins(0, 0, 0, 0);
    restingLine->setSpacing(0);
    m_copyLink = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Copy join link"));
    m_copyLink->setObjectName("copyLinkButton");
    restingLine->addWidget(m_copyLink, 0, Qt::AlignVCenter);
    m_status = new RowStatus(QString(), RowStatus::Tone::muted);
    m_status->setObjectName("status");
    m_statusRoom = new Padded(m_status, 0, 8);
    restingLine->addWidget(m_statusRoom, 0, Qt::AlignVCenter);
    m_bringUp = StyledButton::symbol(ButtonStyles::rowIcon, QStringLiteral("play.fill"));
    m_bringUp->setObjectName("bringUpButton");
    restingLine->addWidget(m_bringUp, 0, Qt::AlignVCenter);

    auto* confirm = new QWidget;
    auto* confirmLine = new QHBoxLayout(confirm);
    confirmLine->setContentsMargins(0, 0, 0, 0);
    confirmLine->setSpacing(0);
    m_remove = new StyledButton(ButtonStyles::capsuleStopSmall, QStringLiteral("Remove"));
    m_remove->setObjectName("removeButton");
    confirmLine->addWidget(m_remove, 0, Qt::AlignVCenter);
    confirmLine->addSpacing(4);
    m_keep = new StyledButton(ButtonStyles::rowLink, QStringLiteral("Keep"));
    m_keep->setObjectName("keepButton");
    confirmLine->addWidget(m_keep, 0, Qt::AlignVCenter);

    // The resting controls and the confirm step share one place; m_removing picks the one that
    // shows.
    m_trailing = new CrossFade(resting, confirm, m_remove, model.clock());
    addWidget(m_trailing);

    m_hover = new HoverFlag(this, [this] {
        // Leaving the row closes the confirm step.
        if (!m_hover->value())
            m_removing = false;
        refresh();
    });
    connect(m_removeIcon, &QAbstractButton::clicked, this, [this] {
        m_removing = true;
        refresh();
    });
    connect(m_keep, &QAbstractButton::clicked, this, [this] {
        m_removing = false;
        refresh();
    });
    connect(m_remove, &QAbstractButton::clicked, this,
            [this] { m_model.lineup.removePresenter(m_entry.presenter.id); });
    connect(m_bringUp, &QAbstractButton::clicked, this, [this] { m_model.bringUp(m_entry.presenter.id); });
    connect(m_copyLink, &QAbstractButton::clicked, this, &QueueRow::copyLink);
    // Reads m_hover, so it has to come after the flag is made.
    refresh();
}

void QueueRow::setDraggable(bool draggable)
{
    m_draggable = draggable;
    // A press held while the queue shrank to one row no longer drags.
    if (!draggable) {
        m_pressAt.reset();
        m_dragging = false;
    }
}

bool QueueRow::hovering() const
{
    return m_hover->value();
}

// Leaves m_removing alone, so a new snapshot does not close an open confirm step.
void QueueRow::setEntry(const PoolEntry& entry)
{
    showPerson(entry);
    const bool invited = entry.presenter.status == Presenter::Status::invited;
    const QString name = entry.presenter.label();
    grip()->setGhost(invited);
    title()->setDimmed(invited);
    PlainToolTip::set(m_removeIcon, QStringLiteral("Remove ") + name + QStringLiteral(" from the event"));
    PlainToolTip::set(m_bringUp, QStringLiteral("Bring up ") + name);
    refresh();
}

// An invited row shows its status word, and the link button while hovered; a joined or ready one
// shows its word and the play button. Other statuses show neither the word nor these two buttons.
void QueueRow::refresh()
{
    const bool hover = hovering();
    const auto status = m_entry.presenter.status;
    const bool invited = status == Presenter::Status::invited;
    const bool onTheWay = status == Presenter::Status::joined || status == Presenter::Status::ready;
    m_removeIconRoom->setVisible(hover && !m_removing);
    m_copyLink->setVisible(invited && hover);
    m_statusRoom->setVisible(invited || onTheWay);
    m_status->setText(statusLabel(m_entry.presenter));
    // An invited row keeps the status word where a joined row's word stands, clear of the button's place.
    m_statusRoom->setPadding(0, invited ? 32 : 8);
    m_bringUp->setVisible(onTheWay);
    m_trailing->setSecond(m_removing);
}

// Without a link the clipboard keeps what it has.
void QueueRow::copyLink()
{
    if (m_entry.presenter.link)
        m_clipboard.put(*m_entry.presenter.link);
}

// placeQueue() calls this for each row on each pass, so an unchanged state must not cost a
// repaint.
void QueueRow::setLifted(bool lifted)
{
    if (lifted == m_lifted)
        return;
    m_lifted = lifted;
    update();
}

void QueueRow::paintEvent(QPaintEvent*)
{
    if (!m_lifted)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(ground, Theme::bgRaised);
    p.fillPath(ground, Theme::fillSubtle);
}

void QueueRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_draggable) {
        PanelRow::mousePressEvent(event);
        return;
    }
    event->accept();
    // Global coordinates, because the row itself moves during the drag and a position within it
    // would shift along.
    m_pressAt = event->globalPosition();
    m_dragging = false;
}

// The distance in both directions is held against dragThreshold, but only the vertical part is
// reported: 3 right and 4 down count as 5 and report 4. Once the drag is on, the threshold is not
// tested again, so the row can be brought back to its start.
void QueueRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt) {
        PanelRow::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPointF moved = event->globalPosition() - *m_pressAt;
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < dragThreshold)
        return;
    m_dragging = true;
    if (dragged)
        dragged(moved.y());
}

// A press that never passed the threshold ends without a drop. The state is cleared before the
// callback, so the row has already let go when the pool handles the drop.
void QueueRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt) {
        PanelRow::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool wasDragging = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (wasDragging && dropped)
        dropped();
}

} // namespace Zadizo
