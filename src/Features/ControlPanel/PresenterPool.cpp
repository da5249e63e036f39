/*
 * Builds the people column once, then redraws it in render() from a snapshot and the model's own
 * state. The field, the folds and a drop write to the model, and a later render brings the result
 * back to the widgets. A queue drag is held here instead: dragged() sets m_drag, placeQueue() lays
 * it over the layout, and dropped() or render() clears it. Search matches take one of two paths:
 * into the flyout at m_fieldFrame, or over m_stack where there is no flyout.
 */
#include "Features/ControlPanel/PresenterPool.h"

#include "DesignSystem/FoldRow.h"
#include "DesignSystem/InsertionLine.h"
#include "DesignSystem/PanelField.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/RowDivider.h"
#include "DesignSystem/Theme.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/ControlPanel/DismissedRow.h"
#include "Features/ControlPanel/HostRow.h"
#include "Features/ControlPanel/PanelScrollArea.h"
#include "Features/ControlPanel/PresentedRow.h"
#include "Features/ControlPanel/QueueRow.h"
#include "Features/ControlPanel/RequestRow.h"
#include "Features/ControlPanel/SearchResults.h"
#include "MenuBarShell/SizeTrackingHostingView.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace Zadizo {

namespace {

constexpr int rowHeight = static_cast<int>(Theme::compactRowHeight);

// The queue's stack: after each layout pass the dragged row is put back where the drag holds it.
class QueueLayout : public QVBoxLayout
{
public:
    std::function<void()> placed;

    void setGeometry(const QRect& rect) override
    {
        // The base class puts the dragged row back on its resting place along with the others, so
        // the callback has to come second.
        QVBoxLayout::setGeometry(rect);
        if (placed)
            placed();
    }
};

// The holder is what gets shown and hidden, so the 4 pixels above and below go with the line.
QWidget* paddedDivider(const char* name)
{
    auto* holder = new QWidget;
    holder->setObjectName(name);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(new RowDivider);
    return holder;
}

QWidget* rowList(QVBoxLayout*& rows)
{
    auto* list = new QWidget;
    rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return list;
}

// A request fold: there while it has people, its rows while it is open.
template<class Row>
void showAskingFold(FoldRow& fold, FoldRows& list, KeyedRows<PoolEntry, Row>& rows,
                    const QList<Presenter>& people, bool open, const PanelState& state)
{
    fold.setVisible(!people.isEmpty());
    fold.setOpen(open);
    list.setVisible(open && !people.isEmpty());
    list.setRows(static_cast<int>(people.size()));
    // The rows are updated while the fold is closed too, so they are current when it opens.
    rows.update(entriesOf(people, state));
}

// The panel's root view holds the flyout's coordinates; outside the panel the window does.
QWidget* rootOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<SizeTrackingHostingView*>(w->parentWidget()) || w->isWindow())
            return w;
    }
    return widget;
}

} // namespace

PresenterPool::PresenterPool(ControlPanelModel& model, std::optional<PanelFlyoutAction> flyout,
                             PlainTextClipboard& clipboard, QWidget* parent)
    : PanelGroup(parent), m_model(model), m_flyout(std::move(flyout))
{
    setObjectName("PresenterPool");

    m_fieldRow = new PanelRow(Theme::rowHeight, Theme::inset);
    m_fieldRow->setObjectName("fieldRow");
    m_field = new PanelField(QStringLiteral("Add or search presenters…"), false, true, model.clock());
    m_field->setObjectName("searchField");
    m_fieldRow->addWidget(m_field, 1);
    addRow(m_fieldRow);
    connect(m_field, &PanelField::textEdited, this, [this](const QString& text) { m_model.search = text; });
    connect(m_field, &PanelField::submitted, this, [this] { m_model.invite(); });
    connect(m_field, &PanelField::cancelled, this, [this] { m_model.search = QString(); });

    m_stack = new QWidget;
    m_stack->setObjectName("pool");
    auto* stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    addRow(m_stack);

    m_host = new HostRow(model);
    stack->addWidget(m_host);

    m_presentedEmpty = paddedDivider("presentedDivider");
    stack->addWidget(m_presentedEmpty);
    m_presentedFold = new FoldRow(QString(), false, std::nullopt);
    m_presentedFold->setObjectName("presentedFold");
    stack->addWidget(m_presentedFold);
    QVBoxLayout* presentedRows = nullptr;
    m_presentedList = rowList(presentedRows);
    stack->addWidget(m_presentedList);
    m_presentedEnd = paddedDivider("presentedEnd");
    stack->addWidget(m_presentedEnd);
    m_presented = keyedRows<PresentedRow>(*presentedRows, [&model] { return new PresentedRow(model); });
    connect(m_presentedFold, &QAbstractButton::clicked, this,
            [this] { m_model.presentedOpen = !m_model.presentedOpen.peek(); });

    auto* queueRows = new QueueLayout;
    m_queueArea = new PanelScrollArea(queueLimit, queueRows);
    m_queueArea->setObjectName("queue");
    // The clear strip after the last row, where a row dropped at the end shows its line.
    queueRows->setContentsMargins(0, 0, 0, 8);
    // A child of the scrolled widget but not in its layout: it shares the rows' coordinates and
    // scrolls with them, while placeQueue() decides its place.
    m_insertion = new InsertionLine(m_queueArea->widget());
    m_insertion->setObjectName("insertionLine");
    m_insertion->hide();
    stack->addWidget(m_queueArea);
    m_queueRows = keyedRows<QueueRow>(*queueRows, [this, &clipboard] {
        auto* row = new QueueRow(m_model, clipboard);
        row->dragged = [this, row](double offset) { dragged(*row, offset); };
        row->dropped = [this, row] { dropped(*row); };
        return row;
    });
    // Set only now, because placeQueue() uses m_queueRows without a check.
    queueRows->placed = [this] { placeQueue(); };

    const auto addFold = [&](const char* name, const char* listName, std::optional<std::int64_t> count,
                             ControlPanelModel::AskingFold fold, FoldRow*& row, FoldRows*& list) {
        row = new FoldRow(QString(), false, count);
        row->setObjectName(name);
        stack->addWidget(row);
        list = new FoldRows(foldRowsVisible);
        list->setObjectName(listName);
        stack->addWidget(list);
        connect(row, &QAbstractButton::clicked, this, [this, fold] { m_model.toggle(fold); });
    };
    // The requests fold has a fixed title and a separate count, starting at 0; the dismissed fold
    // has no count and carries the number in its title, as in "2 dismissed".
    addFold("requestsFold", "requestList", 0, ControlPanelModel::AskingFold::requests, m_requestsFold,
            m_requestList);
    m_requestsFold->setTitle(QStringLiteral("requested to present"));
    m_requests = keyedRows<RequestRow>(*m_requestList->rows(), [&model] { return new RequestRow(model); });
    addFold("dismissedFold", "dismissedList", std::nullopt, ControlPanelModel::AskingFold::dismissed,
            m_dismissedFold, m_dismissedList);
    m_dismissed =
        keyedRows<DismissedRow>(*m_dismissedList->rows(), [&model] { return new DismissedRow(model); });

    if (!m_flyout) {
        // In no layout, so showing it does not push the rows down. The two filters tell the pool
        // when the results want another height and when the stack under them moves or resizes.
        m_inlineResults = new SearchResults(model, this);
        m_inlineResults->hide();
        m_inlineResults->installEventFilter(this);
        m_stack->installEventFilter(this);
    }
    // The field and its swing stay above what lies over the pool.
    m_fieldRow->raise();
}

PresenterPool::~PresenterPool()
{
    if (m_flyout)
        m_flyout->hide();
}

void PresenterPool::render(const PanelState& state)
{
    const QString search = m_model.search.get();
    const bool inviting = m_model.inviting.get();
    m_field->setText(search);
    m_field->setShake(m_model.inviteShake.get());
    // True only when the field is out of step: enabled during an invitation, or disabled without
    // one. Renders in between skip this block, so m_refocusField keeps the answer taken before the
    // field was disabled.
    if (inviting == m_field->isEnabled()) {
        // Disabling moves the keyboard elsewhere; the field takes it back once the invitation is answered.
        if (inviting)
            m_refocusField = m_field->focused();
        m_field->setEnabled(!inviting);
        if (!inviting && m_refocusField)
            m_field->editor()->setFocus(Qt::OtherFocusReason);
    }

    m_host->setVisible(!(state.act && state.act->asYou()));

    const QList<Presenter> presented = state.presented();
    const bool presentedOpen = m_model.presentedOpen.get();
    m_presentedEmpty->setVisible(presented.isEmpty());
    m_presentedFold->setVisible(!presented.isEmpty());
    m_presentedFold->setTitle(QString::number(presented.size()) + QStringLiteral(" presented"));
    m_presentedFold->setOpen(presentedOpen);
    m_presentedList->setVisible(presentedOpen && !presented.isEmpty());
    m_presentedEnd->setVisible(presentedOpen && !presented.isEmpty());
    m_presented->update(entriesOf(presented, state));

    m_queue = state.queue();
    m_queueRows->update(entriesOf(m_queue, state));
    const bool draggable = m_queue.size() >= 2;
    for (QueueRow* row : m_queueRows->rows())
        row->setDraggable(draggable);
    // A drag whose row is gone, or that can no longer move anything, ends without a move.
    if (m_drag && (!draggable || !m_queueRows->row(m_drag->id)))
        m_drag.reset();
    placeQueue();

    const auto asking = m_model.askingFold.get();
    const QList<Presenter> requests = state.requests();
    m_requestsFold->setCount(requests.size());
    showAskingFold(*m_requestsFold, *m_requestList, *m_requests, requests,
                   asking == ControlPanelModel::AskingFold::requests, state);
    const QList<Presenter> dismissed = state.dismissed();
    m_dismissedFold->setTitle(QString::number(dismissed.size()) + QStringLiteral(" dismissed"));
    showAskingFold(*m_dismissedFold, *m_dismissedList, *m_dismissed, dismissed,
                   asking == ControlPanelModel::AskingFold::dismissed, state);

    if (m_inlineResults) {
        m_inlineResults->setVisible(!search.isEmpty());
        placeInlineResults();
    }
    // Each sync with a text builds a new SearchResults, so a snapshot that leaves the text alone
    // must not cause one. An unset m_syncedSearch differs even from an empty text.
    if (m_syncedSearch != search) {
        m_syncedSearch = search;
        syncFlyout();
    }
}

// Closes the matches when the text is empty or the field has no frame; otherwise shows new ones. A
// frame 300 wide at x 0 is passed on as 284 wide at x 8.
void PresenterPool::syncFlyout()
{
    if (!m_flyout)
        return;
    const QString search = m_model.search.peek();
    if (search.isEmpty() || m_fieldFrame.isEmpty()) {
        m_flyout->hide();
        return;
    }
    // Under the field itself, inside the row's gutters.
    m_flyout->show(m_fieldFrame.adjusted(8, 0, -8, 0), new SearchResults(m_model));
}

// An invisible field row gives an empty frame, which makes syncFlyout() close the matches. An
// unchanged frame returns early, because one change in the panel can bring events from several
// watched widgets.
void PresenterPool::measureFieldFrame()
{
    QRect frame;
    if (m_fieldRow->isVisible())
        frame = QRect(m_fieldRow->mapTo(rootOf(this), QPoint(0, 0)), m_fieldRow->size());
    if (frame == m_fieldFrame)
        return;
    m_fieldFrame = frame;
    syncFlyout();
}

// Each widget up to the root needs the filter, as moving an outer one sends the field row no event
// of its own. Calling this at each show adds no second entry: Qt keeps a filter object once per
// watched object.
void PresenterPool::watchFieldFrame()
{
    // The row moves when anything around it in the panel moves or resizes.
    QWidget* root = rootOf(this);
    for (QWidget* w = m_fieldRow; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        if (w == root)
            break;
    }
}

// hideEvent() closes the flyout but leaves m_fieldFrame and m_syncedSearch as they are, so on the
// next show both can look up to date. The last call therefore syncs without comparing. Noting the
// search first keeps the next render from building the same matches again.
void PresenterPool::showEvent(QShowEvent* event)
{
    PanelGroup::showEvent(event);
    watchFieldFrame();
    measureFieldFrame();
    m_syncedSearch = m_model.search.peek();
    syncFlyout();
}

void PresenterPool::hideEvent(QHideEvent* event)
{
    PanelGroup::hideEvent(event);
    if (m_flyout)
        m_flyout->hide();
}

void PresenterPool::resizeEvent(QResizeEvent* event)
{
    PanelGroup::resizeEvent(event);
    placeInlineResults();
}

// Only looks on; the event goes to the base class in each case. With a flyout, geometry events
// measure the field again. Without one, the stack's geometry and the results' layout requests
// place the results, whose own Move and Resize events are ignored, so placing them does not lead
// back here.
bool PresenterPool::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_flyout && isVisible())
            measureFieldFrame();
        if (watched == m_stack)
            placeInlineResults();
        break;
    case QEvent::LayoutRequest:
        if (watched == m_inlineResults)
            placeInlineResults();
        break;
    default:
        break;
    }
    return PanelGroup::eventFilter(watched, event);
}

// The results are the pool's children, so the stack's corner is mapped into the pool's
// coordinates. A stack 300 wide gives results 284 wide.
void PresenterPool::placeInlineResults()
{
    if (!m_inlineResults || !m_inlineResults->isVisible())
        return;
    // Over the pool's top edge, inset like the field; it takes no room of its own.
    const QPoint at = m_stack->mapTo(this, QPoint(8, 8));
    m_inlineResults->setGeometry(at.x(), at.y(), m_stack->width() - 16, m_inlineResults->sizeHint().height());
    m_inlineResults->raise();
}

// Works out each row's place from its index and the drag, not from where the row is now, so
// repeated calls from the layout, a render or a drag do not add up. The other rows make no room;
// the line alone shows where the row would go.
void PresenterPool::placeQueue()
{
    const std::vector<QueueRow*> rows = m_queueRows->rows();
    const int count = static_cast<int>(rows.size());
    QueueRow* lifted = nullptr;
    for (int i = 0; i < count; ++i) {
        QueueRow* row = rows[static_cast<std::size_t>(i)];
        int y = i * rowHeight;
        const bool dragged = m_drag && m_drag->id == row->presenter().id;
        if (dragged) {
            y += static_cast<int>(std::lround(m_drag->offset));
            lifted = row;
        }
        row->setLifted(dragged);
        if (row->y() != y)
            row->move(row->x(), y);
    }
    // The dragged row goes over its neighbours; the line stays in sight over it, since the row has a ground.
    if (lifted)
        lifted->raise();
    const auto target = m_drag ? m_drag->target(count) : std::nullopt;
    m_insertion->setVisible(target.has_value());
    if (target) {
        // Straddling the edge it lies on.
        m_insertion->setGeometry(0, *target * rowHeight - 1, m_queueArea->widget()->width(), 2);
        m_insertion->raise();
    }
}

// `offset` is the whole distance since the press, not a step, so it replaces the old value. The
// first call of a drag notes the row's index in m_queue as `from`, and later calls keep it.
void PresenterPool::dragged(const QueueRow& row, double offset)
{
    const QString id = row.presenter().id;
    if (!m_drag || m_drag->id != id) {
        int from = 0;
        for (int i = 0; i < m_queue.size(); ++i)
            if (m_queue[i].id == id)
                from = i;
        m_drag = QueueDrag{id, from, 0};
    }
    m_drag->offset = offset;
    placeQueue();
}

// Turns the slot into the id the row goes before, or none for the end. With four rows and
// QueueDrag's step of 32, row 0 dragged by 70 gives round(2.19) = 2 and slot 3, so it goes before
// m_queue[3]. Row 3 dragged down by 40 gives 3 + 1 + 1 = 5, held to 4, which is from + 1 and moves
// nothing.
void PresenterPool::dropped(const QueueRow& row)
{
    if (m_drag) {
        const int count = static_cast<int>(m_queue.size());
        const int slot = m_drag->slot(count);
        if (slot != m_drag->from && slot != m_drag->from + 1) {
            const QString id = row.presenter().id;
            const auto before = slot < count ? std::optional<QString>(m_queue[slot].id) : std::nullopt;
            // A render during the drag may have changed m_queue since `from` was noted, so the
            // slot can name the dragged row itself.
            if (before != id)
                m_model.lineup.movePresenter(id, before);
        }
    }
    // Back to its place until the service's next snapshot shows the new order.
    m_drag.reset();
    placeQueue();
}

} // namespace Zadizo
