/*
 * Drives the presenter pool as real widgets over a model fed with hand-built snapshots. A test
 * sends a snapshot, lets the views settle, acts on rows, folds or the field through events and
 * clicks, and then checks the widgets, the model and the commands recorded by the panel fixture.
 * PoolView holds the pool alone, where search results lie over it; PanelWithPool puts it in a
 * floating panel, where they go to a flyout. Settling after a change matters, since the views are
 * rendered again from the model's state and not by the change itself.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/FoldRow.h"
#include "DesignSystem/InsertionLine.h"
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/PanelField.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Theme.h"
#include "FakeScreens.h"
#include "Features/ControlPanel/CrossFade.h"
#include "Features/ControlPanel/DismissedRow.h"
#include "Features/ControlPanel/HostRow.h"
#include "Features/ControlPanel/PanelScrollArea.h"
#include "Features/ControlPanel/PresentedRow.h"
#include "Features/ControlPanel/PresenterPool.h"
#include "Features/ControlPanel/QueueRow.h"
#include "Features/ControlPanel/RequestRow.h"
#include "Features/ControlPanel/SearchResultRow.h"
#include "Features/ControlPanel/SearchResults.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/FlyoutWindow.h"
#include "PanelFixture.h"
#include "PanelViewProbe.h"
#include "WidgetProbe.h"

#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <memory>

using namespace Zadizo;
using namespace Zadizo::Test;
using namespace std::chrono_literals;
using Status = Wire::Presenter::Status;

namespace {

// Everybody the pool has a place for: a queue of three (invited, joined, sharing), one on stage, one who has
// presented, two requests (one asked again) and one dismissed.
LineupSnapshot everybody()
{
    // The names and addresses are picked for the search tests, which count on which letters and
    // words occur in whom. Changing one can change the expected matches in searchResults_data.
    LineupSnapshot s;
    s.presenters = {wirePresenter("p1", QStringLiteral("Ada Lovelace"), QStringLiteral("ada@example.test"),
                                  Status::invited),
                    wirePresenter("p2", QStringLiteral("Bo Kim"), std::nullopt, Status::joined),
                    wirePresenter("p3", QStringLiteral("Cy Young"), std::nullopt, Status::ready),
                    wirePresenter("p4", QStringLiteral("Dee Park"), std::nullopt, Status::presenting),
                    wirePresenter("p5", QStringLiteral("Eve Stone"), std::nullopt, Status::done)};
    // Names the same presenter whose status is presenting, so that the lineup and the live pitch
    // agree on who is on stage.
    s.live = pitch("p4");
    s.requests = {request("r1", QStringLiteral("Finn Ray")), request("r2", QStringLiteral("Gus Hale"), true)};
    s.dismissed = {request("d1", QStringLiteral("Hal Orr"))};
    return s;
}

// Ids run from q1 to q<count>, all ready and with nobody on stage, so an id tells the row's place:
// q2 is at index 1.
LineupSnapshot queueOf(int count)
{
    LineupSnapshot s;
    for (int i = 1; i <= count; ++i)
        s.presenters.append(wirePresenter(QStringLiteral("q%1").arg(i), QStringLiteral("Queued %1").arg(i),
                                          std::nullopt, Status::ready));
    return s;
}

// The pool on its own, bound the way the panel's root binds its sections.
struct PoolView
{
    // The render is bound before the first layout, so the pool has its content when it gets its
    // size. Without a flyout action the results are shown inside the pool.
    explicit PoolView(std::optional<PanelFlyoutAction> flyout = std::nullopt)
        : pool(p.model, std::move(flyout), clipboard)
    {
        bindRender(pool, [this] { pool.render(p.model.state()); });
        layOut(pool);
        settleViews();
    }
    // Settling comes first so that the rows of the new snapshot exist before the pool is laid out;
    // tests that read a row's y or a height depend on that second step.
    void live(LineupSnapshot snapshot)
    {
        p.live(std::move(snapshot));
        settleViews();
        layOut(pool);
    }
    // Leaves out the event listing calls, so a test can compare the whole list and thereby also
    // notice a command that was sent twice or by mistake.
    QStringList commands() const
    {
        QStringList result;
        for (const QString& call : p.calls())
            if (!call.startsWith("listEvents"))
                result.append(call);
        return result;
    }

    // The order of these members matters. The pool refers to the model and the clipboard, so it is
    // built after them and destroyed before them.
    Panel p;
    RecordingClipboard clipboard;
    PresenterPool pool;
};

// The pool in a floating panel of its own, under a block whose height the test sets, with the flyout the
// panel gives it.
struct PanelWithPool
{
    // The builder below stores the pool and the block above it in the members of this struct, so
    // the tests can reach widgets that the panel's content owns.
    PanelWithPool()
        : panel(
              "frame", panelLook(),
              [this](const PanelContext& context) {
                  // The layout installed on this root makes it the parent of the block and the
                  // pool, so neither is deleted by hand.
                  auto* root = new QWidget;
                  root->setFixedWidth(static_cast<int>(Theme::controlPanelWidth));
                  auto* column = new QVBoxLayout(root);
                  const int pad = static_cast<int>(Theme::panelPadding);
                  column->setContentsMargins(pad, 0, pad, pad);
                  column->setSpacing(0);
                  above = new QWidget;
                  above->setFixedHeight(100);
                  column->addWidget(above);
                  // The flyout action comes from the panel's own context. Passing it on is what
                  // sends the search results to the flyout instead of over the pool.
                  pool = new PresenterPool(p.model, context.panelFlyout, clipboard);
                  bindRender(*pool, [this] { pool->render(p.model.state()); });
                  column->addWidget(pool);
                  return root;
              },
              &screens, &settings)
    {
        // The panel is shown before the snapshot arrives, so the tests start from a visible window
        // with its rows in place.
        panel.show();
        p.live(everybody());
        settleViews();
    }
    // The panel and its flyout as they stand on the screen.
    QImage picture() const
    {
        // Panel and flyout are separate windows, so each is grabbed on its own and painted at its
        // offset within the area that covers both. With the panel at (100, 50) and the flyout at
        // (108, 98), the flyout lands at (8, 48) in the image.
        QWidget* window = panel.panel();
        QWidget* flyout =
            panel.flyout() && panel.flyout()->window()->isVisible() ? panel.flyout()->window() : nullptr;
        // An empty QRect adds nothing to the union, so without a visible flyout the image is just
        // the panel.
        const QRect area = window->geometry() | (flyout ? flyout->geometry() : QRect());
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::bgBase);
        QPainter painter(&image);
        painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
        if (flyout)
            painter.drawPixmap(flyout->geometry().topLeft() - area.topLeft(), flyout->grab());
        return image;
    }

    Panel p;
    RecordingClipboard clipboard;
    FakeScreens screens{{ScreenInfo{"LEFT", QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)}}, "LEFT"};
    // Declared before the settings because their path is made from it, and so that the folder is
    // removed only after the settings object is gone.
    QTemporaryDir dir;
    QSettings settings{dir.filePath("settings.ini"), QSettings::IniFormat};
    PresenterPool* pool = nullptr;
    QWidget* above = nullptr;
    // Last on purpose: its content builder uses the model, the clipboard and the two pointers
    // above. They have to be initialised before the controller is built and still be there while
    // it is destroyed.
    FloatingPanelController panel;
};

// Finds hidden rows too, such as those in a closed fold. Tests that care whether a row can be seen
// ask idsOf or shows.
template<class Row> Row* rowOf(const QWidget& root, const QString& id)
{
    for (Row* row : root.findChildren<Row*>())
        if (row->presenter().id == id)
            return row;
    return nullptr;
}

// Counts only rows that would be visible if the root were, so rows in closed folds drop out and
// the root itself need not be on the screen. The ids follow the order of the children.
template<class Row> QStringList idsOf(const QWidget& root)
{
    QStringList ids;
    for (Row* row : root.findChildren<Row*>())
        if (row->isVisibleTo(&root))
            ids.append(row->presenter().id);
    return ids;
}

// Tries each row type in turn, as rowActions picks its rows by name and holds them as plain
// widgets. Any other widget gives an empty id, which matches no row of the table.
QString idOf(QWidget* row)
{
    if (auto* r = qobject_cast<QueueRow*>(row))
        return r->presenter().id;
    if (auto* r = qobject_cast<RequestRow*>(row))
        return r->presenter().id;
    if (auto* r = qobject_cast<DismissedRow*>(row))
        return r->presenter().id;
    if (auto* r = qobject_cast<PresentedRow*>(row))
        return r->presenter().id;
    if (auto* r = qobject_cast<SearchResultRow*>(row))
        return r->presenter().id;
    return {};
}

// Accepts a missing row and then gives null, which shows turns into false, so a lookup that fails
// ends in a failed check and not in a crash.
StyledButton* button(const QWidget* row, const char* name)
{
    return row ? row->findChild<StyledButton*>(name) : nullptr;
}

bool shows(const QWidget* widget, const QWidget& root)
{
    return widget && widget->isVisibleTo(&root);
}

// The pointer on a queue row, by screen position: the row itself moves while it is dragged.
struct Pointer
{
    // Takes hold in the middle of the row's width, 16 below its top, which is half the height of a
    // 32 pixel row. The screen position is fixed here once, and later offsets count from it.
    explicit Pointer(QWidget* row) : row(row), start(row->mapToGlobal(QPointF(row->width() / 2.0, 16))) {}

    // The local position is worked out anew for each event, because the row may have moved since
    // the last one. The buttons are those still held after the event, so a release passes none.
    void send(QEvent::Type type, double dy, Qt::MouseButtons buttons) const
    {
        const QPointF global = start + QPointF(0, dy);
        QMouseEvent event(type, row->mapFromGlobal(global), global, global, Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(row, &event);
    }
    void press() const { send(QEvent::MouseButtonPress, 0, Qt::LeftButton); }
    void moveBy(double dy) const { send(QEvent::MouseMove, dy, Qt::LeftButton); }
    void releaseAt(double dy) const { send(QEvent::MouseButtonRelease, dy, Qt::NoButton); }

    QWidget* row;
    QPointF start;
};

// Presses a row's body, moves the pointer by dy (first a step too small to count), and lets go unless told
// to hold.
Pointer drag(QWidget* row, double dy, bool release = true)
{
    Pointer pointer(row);
    pointer.press();
    // The offsets count from the press and do not add up: a drag by 48 sends a move to 2 and then
    // one to 48, not to 50.
    pointer.moveBy(dy > 0 ? 2 : -2);
    pointer.moveBy(dy);
    if (release)
        pointer.releaseAt(dy);
    return pointer;
}

// Reads the tool tip as rich text, the way it is displayed. A name that was escaped properly comes
// back as it was typed, and one that was not loses its tags.
QString plainToolTip(const QWidget* widget)
{
    QTextDocument document;
    document.setHtml(widget->toolTip());
    return document.toPlainText();
}

// Pictures go to the folder named by the environment variable, or to the temporary folder when it
// is not set.
QString outputPath(const QString& name)
{
    return QDir(qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath())).filePath(name);
}

} // namespace

class TestPresenterPool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dragSlotsAndMoves_data();
    void dragSlotsAndMoves();
    void aDragInProgress();
    void searchResults_data();
    void searchResults();
    void blocksAndFolds();
    void rowStateSurvivesSnapshots();
    void rowActions_data();
    void rowActions();
    void namesWithMarkupStayText();
    void flyoutFollowsTheSearchAndTheField();
    void invitationFlow();
    void screenshots();
};

// Rows are 32 high and a slot is a gap in the queue: 0 is in front of the first row and 4 behind
// the last. The dragged row starts at index 1, and getting slot 1 back means that it stays.
void TestPresenterPool::dragSlotsAndMoves_data()
{
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("move");
    // The second of four rows.
    QTest::newRow("up, not far enough") << -15.9 << 1 << QString();
    // A neighbour gives way once the leading edge reaches its middle. Moved up by 16, the top of
    // q2 goes from 32 to 16, the middle of q1, which gives slot 0. Moved down by 16, its bottom
    // goes from 64 to 80, the middle of q3, which gives slot 3, in front of q4.
    QTest::newRow("up by half a row") << -16.0 << 0 << "movePresenter(q2,q1) t1";
    QTest::newRow("up past the top") << -100.0 << 0 << "movePresenter(q2,q1) t1";
    QTest::newRow("down, not far enough") << 15.9 << 1 << QString();
    QTest::newRow("down by half a row") << 16.0 << 3 << "movePresenter(q2,q4) t1";
    QTest::newRow("down by more") << 40.0 << 3 << "movePresenter(q2,q4) t1";
    // The bottom of q2 goes from 64 to 112, the middle of q4. Behind that row there is no other to
    // name, so the command says "end".
    QTest::newRow("down by one and a half") << 48.0 << 4 << "movePresenter(q2,end) t1";
    QTest::newRow("down past the end") << 200.0 << 4 << "movePresenter(q2,end) t1";
}

void TestPresenterPool::dragSlotsAndMoves()
{
    QFETCH(double, offset);
    QFETCH(int, slot);
    QFETCH(QString, move);
    // The calculation is tried directly with the fractional offset and then once more through
    // pointer events. There the offset is cut towards zero, so that 15.9 becomes 15 and stays
    // below half a row; rounding would carry it over.
    QCOMPARE((QueueDrag{"q2", 1, offset}.slot(4)), slot);

    PoolView v;
    v.live(queueOf(4));
    // Widgets hear the pointer in whole pixels.
    drag(rowOf<QueueRow>(v.pool, "q2"), std::trunc(offset));
    QCOMPARE(v.commands(), move.isEmpty() ? QStringList() : QStringList{move});
    // Letting go ends the drag whether or not a command was sent.
    QVERIFY(!v.pool.drag());
}

// Follows one drag through its whole life: the row and the insertion line while it is held, a
// snapshot arriving in the middle, going back and forth over the threshold, and the drop. A queue
// of one comes last, where a drag must not start at all.
void TestPresenterPool::aDragInProgress()
{
    PoolView v;
    v.live(queueOf(3));
    QueueRow* third = rowOf<QueueRow>(v.pool, "q3");
    auto* line = v.pool.findChild<InsertionLine*>("insertionLine");

    // Up by exactly half a row: the line straddles the top of the second row, the row follows the pointer
    // over its neighbours.
    const Pointer pointer = drag(third, -16, false);
    QCOMPARE(v.pool.drag(), (QueueDrag{"q3", 2, -16}));
    QVERIFY(line->isVisible());
    // The line is 2 high and centred on the gap in front of the second row, at 32, so it starts at
    // 31.
    QCOMPARE(line->geometry(), QRect(0, 32 - 1, third->width(), 2));
    // Its own place is 64, two rows down, and the drag lifts it by 16.
    QCOMPARE(third->y(), 64 - 16);

    // A snapshot that changes another row keeps the drag, the row and where it is drawn.
    LineupSnapshot changed = queueOf(3);
    // Touches the first row only, so the checks below show that the dragged row is the same widget
    // and was not built anew, which would lose the pointer's hold on it.
    changed.presenters[0].status = Status::joined;
    v.live(changed);
    QCOMPARE(rowOf<QueueRow>(v.pool, "q3"), third);
    QCOMPARE(v.pool.drag(), (QueueDrag{"q3", 2, -16}));
    QCOMPARE(third->y(), 64 - 16);
    QVERIFY(line->isVisible());

    // Back over its own place the line goes; the drop there sends nothing and the row is back in line.
    pointer.moveBy(-15);
    // At 15 the drag is just short of half a row, so the slot is the row's own and there is no gap
    // to mark.
    QVERIFY(!line->isVisible());
    // One pixel more makes it slot 1 again, so the drop sends q3 in front of q2.
    pointer.moveBy(-16);
    pointer.releaseAt(-16);
    QCOMPARE(v.commands(), QStringList{"movePresenter(q3,q2) t1"});
    // The row goes back to its old place even though the move was sent: the order comes from the
    // snapshot, and this test sends none with the new order before this check.
    QCOMPARE(third->y(), 64);
    QVERIFY(!line->isVisible());

    // With one queued presenter nothing drags.
    v.live(queueOf(1));
    drag(rowOf<QueueRow>(v.pool, "q1"), 48, false);
    QVERIFY(!v.pool.drag());
    // The pointer is still held down here, so the row stands at 0 because it never moved and not
    // because it was dropped.
    QCOMPARE(rowOf<QueueRow>(v.pool, "q1")->y(), 0);
}

void TestPresenterPool::searchResults_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<std::optional<InviteRefusal>>("refusal");
    QTest::addColumn<QStringList>("matches");
    // The row after the matches, by name, with its title.
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("lastTitle");
    QTest::addColumn<QString>("lastSubtitle");

    // Typed, because the data of a row must have exactly the type of its column; a bare
    // std::nullopt would not match it.
    const std::optional<InviteRefusal> none;
    // The letter occurs in Lovelace, Bo, Young, Stone and Orr, but not in Dee Park, Finn Ray or
    // Gus Hale. Matches cross the blocks of the pool: queue, presented and dismissed.
    QTest::newRow("a name") << "o" << none << QStringList{"p1", "p2", "p3", "p5", "d1"} << QString()
                            << QString() << QString();
    // The search is trimmed and compared without regard to case, so this finds p1 and offers no
    // invitation.
    QTest::newRow("an address already listed")
        << " ADA@example.test" << none << QStringList{"p1"} << QString() << QString() << QString();
    // The invite row shows the address as it would be sent, trimmed and in lower case.
    QTest::newRow("a new address") << "Grace@Example.test " << none << QStringList() << "inviteRow"
                                   << "grace@example.test" << QString();
    QTest::newRow("refused: own address")
        << "host@example.test" << std::optional(InviteRefusal::ownAddress) << QStringList() << "refusedRow"
        << "host@example.test"
        << "That's your own address — you're the host";
    QTest::newRow("refused: already invited")
        << "ray@example.test" << std::optional(InviteRefusal::alreadyInLineup) << QStringList()
        << "refusedRow"
        << "ray@example.test"
        << "Already invited to this event";
    // No match and no address either, so there is nobody to invite.
    QTest::newRow("nobody") << "zed" << none << QStringList() << "nothingFoundRow" << QString() << QString();
    // Blanks alone still count as a search: the results open and say that nothing was found.
    QTest::newRow("only blanks") << "   " << none << QStringList() << "nothingFoundRow" << QString()
                                 << QString();
}

void TestPresenterPool::searchResults()
{
    QFETCH(QString, search);
    QFETCH(std::optional<InviteRefusal>, refusal);
    QFETCH(QStringList, matches);
    QFETCH(QString, last);
    QFETCH(QString, lastTitle);
    QFETCH(QString, lastSubtitle);

    PoolView v;
    v.live(everybody());
    v.p.model.search = search;
    // The answer is given for the same text that is being searched, since a refusal belongs to one
    // address. In invitationFlow, changing the text brings the invite row back.
    if (refusal)
        v.p.model.answerInvite(search, LineupModel::Refused{*refusal});
    settleViews();
    // Without a flyout the results lie over the pool.
    auto* results = v.pool.findChild<SearchResults*>();
    QVERIFY(shows(results, v.pool));
    QCOMPARE(idsOf<SearchResultRow>(*results), matches);
    // At most one of the three may follow the matches, so each is checked both ways: the expected
    // one is visible and the others are not.
    for (const char* name : {"inviteRow", "refusedRow", "nothingFoundRow"}) {
        const auto* row = results->findChild<QWidget*>(name);
        QCOMPARE(shows(row, *results), last == name);
        // Titles are compared only on the expected row, and only where the table gives one; the
        // row for nothing found has none to compare.
        if (last != name || lastTitle.isEmpty())
            continue;
        const auto* title = row->findChild<RowTitle*>();
        QCOMPARE(title->titleLine()->text(), lastTitle);
        QCOMPARE(title->subtitleLine() ? title->subtitleLine()->text() : QString(), lastSubtitle);
    }
    // Each match says what it is and offers what its status allows.
    if (auto* ada = rowOf<SearchResultRow>(*results, "p1")) {
        // An invited presenter has not joined yet, so the match offers neither bringing up nor
        // admitting. The lookup is empty in the rows of the table where p1 is no match, and the
        // checks are then skipped.
        QCOMPARE(ada->findChild<RowStatus*>("status")->text(), QStringLiteral("Invited"));
        QVERIFY(!shows(button(ada, "bringUpButton"), *ada) && !shows(button(ada, "admitButton"), *ada));
    }
    if (auto* eve = rowOf<SearchResultRow>(*results, "p5"))
        QVERIFY(shows(button(eve, "requeueButton"), *eve));
}

// Goes through the blocks of the pool from one snapshot with five requests. All folds start
// closed, the folds for requests and dismissed exclude each other, and the presented one is
// independent of them.
void TestPresenterPool::blocksAndFolds()
{
    PoolView v;
    LineupSnapshot s = everybody();
    // Adds r3 to r5 to the two requests already there, which is more than the list shows without
    // scrolling.
    for (int i = 3; i <= 5; ++i)
        s.requests.append(request(QStringLiteral("r%1").arg(i), QStringLiteral("Req %1").arg(i)));
    v.live(s);
    auto* presented = v.pool.findChild<FoldRow*>("presentedFold");
    auto* requests = v.pool.findChild<FoldRow*>("requestsFold");
    auto* dismissed = v.pool.findChild<FoldRow*>("dismissedFold");
    auto* requestList = v.pool.findChild<FoldRows*>("requestList");
    QCOMPARE(presented->title(), QStringLiteral("1 presented"));
    QCOMPARE(dismissed->title(), QStringLiteral("1 dismissed"));
    QCOMPARE(requests->title(), QStringLiteral("requested to present"));
    // p4 is on stage and p5 has presented, so neither is in the queue.
    QCOMPARE(idsOf<QueueRow>(v.pool), (QStringList{"p1", "p2", "p3"}));
    QVERIFY(idsOf<RequestRow>(v.pool).isEmpty() && idsOf<PresentedRow>(v.pool).isEmpty());

    // The two request folds open one at a time; five requests show three rows and scroll.
    requests->click();
    settleViews();
    QCOMPARE(idsOf<RequestRow>(v.pool), (QStringList{"r1", "r2", "r3", "r4", "r5"}));
    // Three rows of 32, although all five exist in the list.
    QCOMPARE(requestList->height(), 96);
    QVERIFY(requests->open() && !dismissed->open());
    dismissed->click();
    settleViews();
    // Opening the one closes the other without a click on it.
    QVERIFY(!requests->open() && dismissed->open());
    QVERIFY(!requestList->isVisible());
    QCOMPARE(idsOf<DismissedRow>(v.pool), QStringList{"d1"});
    dismissed->click();
    settleViews();
    QVERIFY(!dismissed->open() && idsOf<DismissedRow>(v.pool).isEmpty());

    // The presented fold opens by itself; with nobody presented it is only a divider.
    presented->click();
    settleViews();
    QCOMPARE(idsOf<PresentedRow>(v.pool), QStringList{"p5"});
    // Takes out p5, the last in the lineup and the only one who has presented.
    s.presenters.removeLast();
    v.live(s);
    QVERIFY(!presented->isVisible());
    QVERIFY(v.pool.findChild<QWidget*>("presentedDivider")->isVisible());

    // The host's row is there unless the host is on stage; an empty queue keeps its clear strip.
    auto* host = v.pool.findChild<HostRow*>();
    QVERIFY(host->isVisible());
    // Bringing up the host changes the lineup model at once, with no snapshot in between, and the
    // row goes because the host is then on stage.
    host->bringUpButton()->click();
    settleViews();
    QVERIFY(v.p.lineup.youOnStage.peek());
    QVERIFY(!host->isVisible());
    v.live(LineupSnapshot{});
    // The height of the strip alone, with no row in the queue.
    QCOMPARE(v.pool.findChild<PanelScrollArea*>("queue")->height(), 8);
}

// Rows keep state of their own, such as hover and the confirm step for removing, that is not in
// any snapshot. It survives only if a new snapshot updates the existing widgets, which is why the
// tests compare the row pointers and not just the ids.
void TestPresenterPool::rowStateSurvivesSnapshots()
{
    PoolView v;
    v.live(everybody());
    QueueRow* ada = rowOf<QueueRow>(v.pool, "p1");
    hover(ada);
    QVERIFY(shows(button(ada, "removeIcon"), *ada));
    QVERIFY(shows(button(ada, "copyLinkButton"), *ada));
    button(ada, "removeIcon")->click();
    QVERIFY(ada->removing());
    QVERIFY(!shows(button(ada, "removeIcon"), *ada));
    // Entering the confirm step cross-fades over the clock.
    auto* trailing = ada->findChild<CrossFade*>();
    QVERIFY(trailing->moving());
    v.p.clock.advance(150ms);
    // After 150 ms the fade is past its middle but not done, and 350 ms in all is more than it
    // needs. The clock is the fixture's, so no real time passes.
    QVERIFY(trailing->progress() > 0.5 && trailing->progress() < 1);
    v.p.clock.advance(200ms);
    QVERIFY(!trailing->moving());
    QVERIFY(shows(button(ada, "removeButton"), *ada) && shows(button(ada, "keepButton"), *ada));

    // A snapshot that changes another row leaves this one as it is, hover and confirm included.
    LineupSnapshot changed = everybody();
    changed.presenters[1].status = Status::ready;
    v.live(changed);
    // The same widget as before, found again by its id.
    QCOMPARE(rowOf<QueueRow>(v.pool, "p1"), ada);
    QVERIFY(ada->hovering() && ada->removing());
    QCOMPARE(rowOf<QueueRow>(v.pool, "p2")->findChild<RowStatus*>("status")->text(),
             QStringLiteral("Sharing"));

    // Remove sends the command and keeps the confirm step; leaving the row closes it.
    button(ada, "removeButton")->click();
    // The row does not vanish by itself when the command goes out, as the lineup has not changed
    // yet.
    QCOMPARE(v.commands(), QStringList{"removePresenter(p1) t1"});
    QVERIFY(ada->removing());
    // Leaving the row is the way out of the confirm step, so when the pointer returns it finds the
    // plain icon and not the button that removes.
    unhover(ada);
    QVERIFY(!ada->removing());
    hover(ada);
    QVERIFY(shows(button(ada, "removeIcon"), *ada));

    // A request row shows Dismiss in place of its word while hovered.
    v.p.model.toggle(ControlPanelModel::AskingFold::requests);
    settleViews();
    RequestRow* gus = rowOf<RequestRow>(v.pool, "r2");
    QCOMPARE(gus->findChild<RowStatus*>("status")->text(), QStringLiteral("Asked again"));
    hover(gus);
    QVERIFY(shows(button(gus, "dismissButton"), *gus) && !shows(gus->findChild<RowStatus*>("status"), *gus));
    // An equal snapshot must not replace the row either, or the hover would be lost under a
    // pointer that never left it.
    v.live(everybody());
    QCOMPARE(rowOf<RequestRow>(v.pool, "r2"), gus);
    QVERIFY(gus->hovering());
}

// The rows of the pool start with one blank as the search and not with none, so that the last
// column can tell a search that was cleared from one that was empty all along. Only dismissing
// leaves the search as it is.
void TestPresenterPool::rowActions_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("clearsSearch");
    QTest::newRow("bring up a queued presenter") << "QueueRow"
                                                 << "p2"
                                                 << " "
                                                 << "bringUpButton"
                                                 << "bringUp(p2) t1" << true;
    QTest::newRow("admit a request") << "RequestRow"
                                     << "r1"
                                     << " "
                                     << "admitButton"
                                     << "admitRequest(r1) t1" << true;
    QTest::newRow("dismiss a request") << "RequestRow"
                                       << "r1"
                                       << " "
                                       << "dismissButton"
                                       << "dismissRequest(r1) t1" << false;
    QTest::newRow("admit a dismissed request") << "DismissedRow"
                                               << "d1"
                                               << " "
                                               << "admitButton"
                                               << "admitRequest(d1) t1" << true;
    QTest::newRow("requeue") << "PresentedRow"
                             << "p5"
                             << " "
                             << "requeueButton"
                             << "requeuePresenter(p5) t1" << true;
    QTest::newRow("bring up a match") << "SearchResultRow"
                                      << "p3"
                                      << "cy"
                                      << "bringUpButton"
                                      << "bringUp(p3) t1" << true;
    QTest::newRow("admit a match") << "SearchResultRow"
                                   << "r2"
                                   << "gus"
                                   << "admitButton"
                                   << "admitRequest(r2) t1" << true;
    QTest::newRow("requeue a match") << "SearchResultRow"
                                     << "p5"
                                     << "eve"
                                     << "requeueButton"
                                     << "requeuePresenter(p5) t1" << true;
}

// One test serves all the row types: it opens what is needed, finds the row by type and id, hovers
// it so that its controls appear, clicks one and checks the command and the search.
void TestPresenterPool::rowActions()
{
    QFETCH(QString, row);
    QFETCH(QString, id);
    QFETCH(QString, search);
    QFETCH(QString, control);
    QFETCH(QString, command);
    QFETCH(bool, clearsSearch);

    PoolView v;
    v.live(everybody());
    v.p.model.presentedOpen = true;
    // Only one of the two asking folds can be open, so the row under test decides which.
    v.p.model.askingFold = row == "DismissedRow" ? ControlPanelModel::AskingFold::dismissed
                                                 : ControlPanelModel::AskingFold::requests;
    v.p.model.search = search;
    settleViews();
    // Matched by object name first, which is the name of the row's type in the table, and then by
    // the presenter's id.
    QWidget* target = nullptr;
    for (QWidget* candidate : v.pool.findChildren<QWidget*>(row))
        if (idOf(candidate) == id)
            target = candidate;
    QVERIFY(target);
    hover(target);
    StyledButton* b = button(target, qPrintable(control));
    // Asked relative to the row and not to the pool, so it does not matter what lies over the row
    // while there is a search.
    QVERIFY(shows(b, *target));
    b->click();
    // The whole list is compared, so one click must send exactly one command.
    QCOMPARE(v.commands(), QStringList{command});
    QCOMPARE(v.p.model.search.peek().isEmpty(), clearsSearch);
}

void TestPresenterPool::namesWithMarkupStayText()
{
    PoolView v;
    // Read as markup, this would show as "Zoe & Co". The title has to hold it letter for letter,
    // and the tool tip, which is rich text, has to give it back unchanged after parsing.
    const QString name = QStringLiteral("<b>Zoe</b> &amp; <i>Co</i>");
    LineupSnapshot s;
    s.presenters = {wirePresenter("p1", name, std::nullopt, Status::joined),
                    wirePresenter("p2", std::nullopt, std::nullopt, Status::invited)};
    v.live(s);
    QueueRow* row = rowOf<QueueRow>(v.pool, "p1");
    QCOMPARE(row->findChild<RowTitle*>()->titleLine()->text(), name);
    QCOMPARE(plainToolTip(button(row, "bringUpButton")), QStringLiteral("Bring up ") + name);
    QCOMPARE(plainToolTip(button(row, "removeIcon")), QStringLiteral("Remove ") + name + " from the event");
    // Nobody by name or address is "?", in the title and in the help.
    QueueRow* nameless = rowOf<QueueRow>(v.pool, "p2");
    QCOMPARE(nameless->findChild<RowTitle*>()->titleLine()->text(), QStringLiteral("?"));
    QCOMPARE(plainToolTip(button(nameless, "removeIcon")), QStringLiteral("Remove ? from the event"));
    // An invited row without a link copies nothing; one with a link copies it.
    hover(nameless);
    // The copy button appears while the row is hovered, which is why the hover comes first.
    button(nameless, "copyLinkButton")->click();
    QCOMPARE(v.clipboard.puts, QStringList{"https://example.test/p/p2"});
}

void TestPresenterPool::flyoutFollowsTheSearchAndTheField()
{
    PanelWithPool shown;
    // Window positions are compared below, and they can be relied on only once the window system
    // has shown the panel.
    QVERIFY(QTest::qWaitForWindowExposed(shown.panel.panel()));
    Panel& p = shown.p;
    PresenterPool* pool = shown.pool;
    QWidget* above = shown.above;
    FloatingPanelController& panel = shown.panel;
    QWidget* fieldRow = pool->findChild<QWidget*>("fieldRow");
    // In the panel's coordinates: 12 of padding on the left, the block of 100 and a gap of 8
    // above, and the panel's width of 380 less the padding on both sides.
    QCOMPARE(pool->fieldFrame(), QRect(QPoint(12, 100 + 8), QSize(380 - 24, 40)));

    // Typing shows the matches under the field's own extent, 8 below the row.
    QTest::keyClicks(pool->field()->editor(), "bo");
    settleViews();
    QCOMPARE(p.model.search.peek(), QStringLiteral("bo"));
    FlyoutWindow* flyout = panel.flyout();
    QVERIFY(flyout && flyout->window()->isVisible());
    const QPoint rowOnScreen = fieldRow->mapToGlobal(QPoint(0, 0));
    // The flyout starts 8 in from the row's left edge and 48 below its top, which is the 40 of the
    // row plus the gap. It is 8 short on the right as well, so its width is 340.
    QCOMPARE(flyout->window()->geometry().topLeft(), rowOnScreen + QPoint(8, 40 + 8));
    QCOMPARE(flyout->window()->width(), 380 - 24 - 16);
    auto* results = qobject_cast<SearchResults*>(flyout->content());
    QVERIFY(results);
    QCOMPARE(idsOf<SearchResultRow>(*results), QStringList{"p2"});
    // With a flyout the results exist only there and not a second time inside the pool.
    QVERIFY(!pool->findChild<SearchResults*>());

    // The field moving moves the flyout with it; the next keystroke keeps it there.
    above->setFixedHeight(140);
    // The block grows from 100 to 140, so the field goes down by 40 without any change to the
    // search.
    settleViews();
    // Tried repeatedly because the window follows the field through events that may take more than
    // one round.
    QTRY_COMPARE(flyout->window()->y(), fieldRow->mapToGlobal(QPoint(0, 40 + 8)).y());
    QTest::keyClick(pool->field()->editor(), Qt::Key_Backspace);
    settleViews();
    QVERIFY(flyout->window()->isVisible());
    QCOMPARE(flyout->window()->y(), fieldRow->mapToGlobal(QPoint(0, 40 + 8)).y());

    // Escape empties the search and takes the flyout down; so does the pool going.
    QTest::keyClick(pool->field()->editor(), Qt::Key_Escape);
    settleViews();
    QVERIFY(p.model.search.peek().isEmpty());
    QVERIFY(!flyout->window()->isVisible());
    QTest::keyClicks(pool->field()->editor(), "e");
    settleViews();
    QVERIFY(flyout->window()->isVisible());
    pool->hide();
    // Checked with no settling in between: the flyout must be gone as soon as the pool is hidden,
    // or it would float on without its field.
    QVERIFY(!flyout->window()->isVisible());
}

// Takes an address through being refused, then being edited and failing. Replies are held back, so
// the state in between, with the field disabled and the invitation pending, can be looked at
// before the answer comes.
void TestPresenterPool::invitationFlow()
{
    PoolView v;
    v.live(everybody());
    PanelField* field = v.pool.field();
    field->editor()->setFocus();
    // Each request now waits in the list of replies until the test resolves it: true delivers the
    // reply set below, false makes the call fail.
    v.p.api->hold = true;
    v.p.api->inviteReply = std::optional<InviteRefusal>(InviteRefusal::ownAddress);
    QTest::keyClicks(field->editor(), "ada@example.test");
    QTest::keyClick(field->editor(), Qt::Key_Return);
    settleViews();
    // An address already listed is no invitation.
    QVERIFY(!v.p.model.inviting.peek());
    field->setText(QString());
    QTest::keyClicks(field->editor(), "me@example.test");
    settleViews();
    QTest::keyClick(field->editor(), Qt::Key_Return);
    settleViews();
    QVERIFY(v.p.model.inviting.peek());
    // Disabled while the request is out, so the text cannot change under the invitation that is
    // being answered.
    QVERIFY(!field->isEnabled());
    auto* results = v.pool.findChild<SearchResults*>();
    QVERIFY(shows(results->findChild<QWidget*>("inviteRow"), *results));

    // Refused: the address stays, the refusal replaces the invite row, the field shakes and takes the
    // keyboard back.
    v.p.api->replies.back()->resolve(true);
    settleViews();
    QVERIFY(field->isEnabled());
    QVERIFY(field->focused());
    QCOMPARE(field->text(), QStringLiteral("me@example.test"));
    // The value counts the shakes so far, so the failure further down has to bring it to 2.
    QCOMPARE(field->shake(), qint64(1));
    QVERIFY(shows(results->findChild<QWidget*>("refusedRow"), *results));
    QVERIFY(!shows(results->findChild<QWidget*>("inviteRow"), *results));

    // A failure only shakes; the Invite button sends the same as Return.
    QTest::keyClick(field->editor(), Qt::Key_Backspace);
    // Removing one letter makes it another address, to which the refusal no longer applies, and so
    // it can be invited again.
    settleViews();
    QVERIFY(shows(results->findChild<QWidget*>("inviteRow"), *results));
    button(results, "inviteButton")->click();
    settleViews();
    v.p.api->replies.back()->resolve(false);
    settleViews();
    QCOMPARE(field->shake(), qint64(2));
    QCOMPARE(field->text(), QStringLiteral("me@example.tes"));
    // Two commands in all: Return on the address already listed sent none, and the edited address
    // went out as it stood in the field.
    QCOMPARE(v.commands().filter("addPresenter"),
             (QStringList{"addPresenter(me@example.test) t1", "addPresenter(me@example.tes) t1"}));
}

// Writes pictures for a person to look at. Apart from the insertion line and the saving of the
// files, nothing is compared here.
void TestPresenterPool::screenshots()
{
    {
        // The host row, an open presented fold, a queue of five with the third row dragged half over
        // the next one, two requests and a dismissed fold.
        PoolView v;
        LineupSnapshot s = queueOf(5);
        s.presenters[0].status = Status::invited;
        s.presenters[1].status = Status::joined;
        s.presenters.append(wirePresenter("p5", QStringLiteral("Eve Stone"), std::nullopt, Status::done));
        s.requests = {request("r1", QStringLiteral("Finn Ray")),
                      request("r2", QStringLiteral("Gus Hale"), true)};
        s.dismissed = {request("d1", QStringLiteral("Hal Orr"))};
        v.live(s);
        v.p.model.presentedOpen = true;
        v.p.model.askingFold = ControlPanelModel::AskingFold::requests;
        settleViews();
        writePanelShot(v.pool, "panel-pool-lineup");
        // The third row starts at 64 and its bottom moves from 96 to 116, past the middle of the
        // fourth at 112, so the line stands in front of the fifth. The pointer is not let go, as
        // the drop would take the line away.
        drag(rowOf<QueueRow>(v.pool, "q3"), 20, false);
        QVERIFY(v.pool.findChild<InsertionLine*>("insertionLine")->isVisible());
        writePanelShot(v.pool, "panel-pool-drag");
    }
    {
        // The flyout under the field: matches of every kind, then the invitation of a new address.
        PanelWithPool shown;
        QTest::keyClicks(shown.pool->field()->editor(), "e");
        settleViews();
        QVERIFY(shown.picture().save(outputPath("panel-pool-flyout-results.png")));
        // Emptied first, since the keys would otherwise add to the letter typed before.
        shown.pool->field()->setText(QString());
        QTest::keyClicks(shown.pool->field()->editor(), "new@example.test");
        settleViews();
        QVERIFY(shown.picture().save(outputPath("panel-pool-flyout-invite.png")));
    }
}

// Widgets need an application object, so this is the full main and not the one without an
// application.
QTEST_MAIN(TestPresenterPool)
#include "TestPresenterPool.moc"
