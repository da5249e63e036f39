/*
 * Tests the launch group by itself, without the rest of the panel, over the same fake session. The
 * view is bound to the model, and what it shows is turned into a list of short texts from top to
 * bottom, so a whole layout can be compared in one go. Tests set events, folds and screens or use
 * the form, then read that list again or look at the launch calls that reached the service.
 * Reading the list also settles the views, and for that reason it is sometimes called with its
 * result ignored.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/FoldRow.h"
#include "DesignSystem/GroupLabel.h"
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/PanelCheckbox.h"
#include "DesignSystem/PanelField.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "Features/ControlPanel/LaunchGroup.h"
#include "Features/ControlPanel/OfferRow.h"
#include "PanelFixture.h"
#include "PanelViewProbe.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

// Compared word for word with the label, so a change of the view's wording has to be made here as
// well.
const QString warning = QStringLiteral(
    "No venue screen is connected. Presenters can still join; connect the screen when it's ready.");

// An event like the fixture's but with its own id and name. The id matters to the launch checks,
// because it is what the logged call carries, as in launchEvent(d1).
EventWire listed(const QString& id, const QString& name, EventWire::Status status)
{
    EventWire e = anEvent(status);
    e.id = id;
    e.name = name;
    return e;
}

// The launch group over a session that is live with no event, as the panel shows it then.
struct Launch
{
    // Declared before the view, which is built on its model and so has to be destroyed first.
    Panel p;
    LaunchGroup view{p.model};

    Launch()
    {
        // An empty snapshot puts the session in the state with no event, the one in which the
        // group is shown.
        p.deliver(LineupSnapshot{});
        // Renders again when the state changes, which the tests rely on by changing the model
        // after construction. The function keeps a pointer to this object, so a Launch must stay
        // where it was built.
        bindRender(view, [this] { view.render(p.model.state()); });
    }

    // What shows, top to bottom, as the host reads it.
    QStringList shown()
    {
        // Lets renders that are still waiting run, or the list would describe the state before the
        // last change.
        TestClock::settle();
        // Widgets are picked by object name. A new block in the view stays invisible to these
        // tests until its name is added here and, if it is of a new kind, a branch to describe().
        static const QStringList pieces{"pastFold",         "justEndedLabel", "todayLabel", "quickLaunchFold",
                                        "newEventLabel",    "OfferRow",       "nameField",  "launchButton",
                                        "audienceCheckbox", "noVenueWarning"};
        QStringList texts;
        for (QWidget* w : shownInOrder(view, [](QWidget* w) { return pieces.contains(w->objectName()); }))
            texts << describe(w);
        return texts;
    }
    // Turns a widget into one line by its type. An offer gives its title, subtitle and button, as
    // in "Gala / Prepared [Launch]"; a fold adds whether it is open.
    static QString describe(QWidget* w)
    {
        if (auto* fold = qobject_cast<FoldRow*>(w))
            return fold->title() + (fold->open() ? " (open)" : " (closed)");
        if (auto* label = qobject_cast<GroupLabel*>(w))
            return label->label()->text();
        if (auto* row = qobject_cast<OfferRow*>(w))
            return row->title()->titleLine()->text() + " / " + row->title()->subtitleLine()->text() + " [" +
                   row->button()->label() + "]";
        // Gives the placeholder and not what was typed, so tests that care about the field's
        // content check its text separately.
        if (auto* field = qobject_cast<PanelField*>(w))
            return "field: " + field->editor()->placeholderText();
        if (auto* button = qobject_cast<StyledButton*>(w))
            return "[" + button->label() + "]";
        if (auto* box = qobject_cast<PanelCheckbox*>(w))
            return "checkbox: " + box->text();
        // Whatever reaches this point is taken to be a QLabel without a check, as the warning is.
        return qobject_cast<QLabel*>(w)->text();
    }

    PanelField* field() { return view.findChild<PanelField*>("nameField"); }
    StyledButton* launchButton() { return view.findChild<StyledButton*>("launchButton"); }
    // The offers that show, in their order on screen; one inside a closed fold is not among them.
    // The cast needs no check because the filter let nothing but OfferRow through.
    QList<OfferRow*> offers()
    {
        QList<OfferRow*> rows;
        for (QWidget* w : shownInOrder(view, [](QWidget* w) { return qobject_cast<OfferRow*>(w); }))
            rows << static_cast<OfferRow*>(w);
        return rows;
    }
    // Keeps the calls that mention launchEvent, in order, and leaves out the rest of the log.
    QStringList launches() { return p.calls().filter("launchEvent"); }
};

// The form at rest. The suggested name is built from the first name of the fixture's signed-in
// host, so a row that signs in someone else has to spell the form out.
const QStringList form{"field: Ada's event", "[Launch]", "checkbox: Allow audience join"};
const QString relaunch = "Demo night / Ended · same lineup and links [Relaunch]";
const QString gala = "Gala / Prepared [Launch]";
const QString quiz = "Quiz / Prepared [Launch]";

} // namespace

class TestLaunchGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocksFollowWhatCanBeLaunched();
    void offersLaunchTheirEvent();
    void returnLaunchesOrWarnsAsTheButtonDoes();
    void nameFieldKeepsToWhatTheServiceTakes();
    void namesShowAsText();
    void writesScreenshots();
};

// With nothing to offer, the form stands open under a plain label; as soon as there are drafts or
// an ended event, it moves into a fold. An ended event gets its own label when alone, and a fold
// when there are drafts too.
void TestLaunchGroup::blocksFollowWhatCanBeLaunched()
{
    const EventWire ended = listed("old", "Demo night", EventWire::Status::ended);
    const QList<EventWire> drafts{listed("d1", "Gala", EventWire::Status::draft),
                                  listed("d2", "Quiz", EventWire::Status::draft)};
    struct Row
    {
        const char* name;
        std::function<void(Panel&)> set;
        QStringList shown;
    };
    const Row rows[] = {
        {"nothing to launch: the open form under its label", [](Panel&) {}, QStringList{"New event"} + form},
        {"no first name",
         [](Panel& p) {
             // A name of nothing but a space gives no first name, so the suggestion falls back to
             // "Your event".
             p.auth.state = AuthModel::SignedIn{"ada@example.test", " "};
         },
         {"New event", "field: Your event", "[Launch]", "checkbox: Allow audience join"}},
        {"an ended event alone",
         [&](Panel& p) { p.lineup.events = {ended}; },
         {"Just ended", relaunch, "Quickstart new event (closed)"}},
        {"an ended event, the form unfolded",
         [&](Panel& p) {
             p.lineup.events = {ended};
             p.model.quickLaunchOpen = true;
         },
         QStringList{"Just ended", relaunch, "Quickstart new event (open)"} + form},
        {"drafts alone",
         [&](Panel& p) { p.lineup.events = drafts; },
         {"Today", gala, quiz, "Quickstart new event (closed)"}},
        {"drafts and an ended event: the ended one folds",
         [&](Panel& p) { p.lineup.events = QList<EventWire>{ended} + drafts; },
         {"1 past event (closed)", "Today", gala, quiz, "Quickstart new event (closed)"}},
        {"drafts and an ended event, its fold open",
         [&](Panel& p) {
             // The ended event comes last here and first in the row before, yet the blocks keep
             // their order: they follow the events' status and not their place in the list.
             p.lineup.events = drafts + QList<EventWire>{ended};
             p.model.pastOpen = true;
         },
         {"1 past event (open)", relaunch, "Today", gala, quiz, "Quickstart new event (closed)"}},
        {"warned without a screen",
         [](Panel& p) { p.model.launchWarned = true; },
         {"New event", "field: Ada's event", "[Launch anyway]", "checkbox: Allow audience join", warning}},
        {"warned, a screen listed that does not carry the venue",
         [](Panel& p) {
             // One screen is listed but none as the venue's, so the warning has to stay.
             p.screens(1, std::nullopt);
             p.model.launchWarned = true;
         },
         {"New event", "field: Ada's event", "[Launch anyway]", "checkbox: Allow audience join", warning}},
        {"warned, then the venue screen connected",
         [](Panel& p) {
             // The flag is set and never cleared here; connecting the venue screen alone must
             // remove the warning and give the button its plain label back.
             p.model.launchWarned = true;
             p.screens(1, 2);
         },
         QStringList{"New event"} + form},
    };
    for (const Row& row : rows) {
        Launch l;
        // Set after the first render: the group follows changes, not only what it was made with.
        l.shown();
        row.set(l.p);
        const QStringList shown = l.shown();
        QVERIFY2(shown == row.shown, qPrintable(QString(row.name) + ": " + shown.join(" | ")));
    }
}

void TestLaunchGroup::offersLaunchTheirEvent()
{
    Launch l;
    l.p.lineup.events = {listed("old", "Demo night", EventWire::Status::ended),
                         listed("d1", "Gala", EventWire::Status::draft),
                         listed("d2", "Quiz", EventWire::Status::draft)};
    // Without this the ended event would sit in a closed fold and be missing from the offers.
    l.p.model.pastOpen = true;
    l.shown();
    const QList<OfferRow*> rows = l.offers();
    // Stops the test before the indexes below if a row is missing.
    QCOMPARE(rows.size(), 3);
    // First and last are pressed and the middle one is skipped, so a row that launched its
    // neighbour's event would show up in the calls. No venue screen is connected, yet one press is
    // enough: the warning belongs to the form and not to the offers.
    QTest::mouseClick(rows[0]->button(), Qt::LeftButton);
    QTest::mouseClick(rows[2]->button(), Qt::LeftButton);
    QCOMPARE(l.launches(), QStringList({"launchEvent(old) t1", "launchEvent(d2) t1"}));
    // The rows change nothing in the panel: the launched event comes with the next snapshot.
    QCOMPARE(l.shown(), QStringList({"1 past event (open)", relaunch, "Today", gala, quiz,
                                     "Quickstart new event (closed)"}));
}

// With a venue screen the first press launches. Without one the first press only warns and a
// second one launches. Both ways of pressing are taken through both cases.
void TestLaunchGroup::returnLaunchesOrWarnsAsTheButtonDoes()
{
    struct Row
    {
        const char* name;
        bool byReturn;
        bool venue;
        // Spread over the rows so that a ticked and an unticked box each occur with the button and
        // with Return, and with and without a screen.
        bool audience;
    };
    const Row rows[] = {
        {"button, venue connected", false, true, false},
        {"Return, venue connected", true, true, true},
        {"button, no venue screen", false, false, true},
        {"Return, no venue screen", true, false, false},
    };
    for (const Row& row : rows) {
        Launch l;
        if (row.venue)
            l.p.screens(1, 2);
        l.shown();
        QTest::keyClicks(l.field()->editor(), "Gala");
        if (row.audience)
            QTest::mouseClick(l.view.findChild<PanelCheckbox*>("audienceCheckbox"), Qt::LeftButton);
        // Escape leaves everything as it is.
        QTest::keyClick(l.field()->editor(), Qt::Key_Escape);
        // Used twice for the rows without a screen, so the confirming press goes the same way as
        // the first.
        const auto press = [&] {
            if (row.byReturn)
                QTest::keyClick(l.field()->editor(), Qt::Key_Return);
            else
                QTest::mouseClick(l.launchButton(), Qt::LeftButton);
        };
        press();
        if (!row.venue) {
            QVERIFY2(l.launches().isEmpty(), row.name);
            QVERIFY2(l.shown().contains(warning) && l.launchButton()->label() == "Launch anyway", row.name);
            // The warning must not cost the host the name already typed.
            QCOMPARE(l.field()->text(), QStringLiteral("Gala"));
            press();
        }
        // The call carries the typed name and the box's state, for example launchEvent(Gala,true).
        const QString sent = QStringLiteral("launchEvent(Gala,%1) t1").arg(row.audience ? "true" : "false");
        QVERIFY2(l.launches() == QStringList{sent}, row.name);
        // The form empties; the button reads Launch again and the warning goes.
        QVERIFY2(l.shown() == QStringList{"New event"} + QStringList(form), row.name);
        // The list above shows the placeholder whether or not the field is empty, so the text is
        // checked by itself.
        QCOMPARE(l.field()->text(), QString());
    }
}

void TestLaunchGroup::nameFieldKeepsToWhatTheServiceTakes()
{
    // One visible character made of two code points, each a surrogate pair: four UTF-16 units in a
    // QString.
    const QString thumbs = QString::fromUtf8("\U0001F44D\U0001F3FD");
    struct Row
    {
        const char* name;
        QString pasted;
        QString kept;
    };
    // Unwanted characters are replaced one for one, so the length stays and a break at the end
    // leaves a trailing space. In the last row 119 letters plus 4 units make 123, over the limit
    // of 120; cutting at 120 would split a surrogate pair, so the whole character is dropped.
    const Row rows[] = {
        {"a pasted tab and line breaks become spaces", "Demo\tnight\nlate\r", "Demo night late "},
        {"so do a line separator and other control characters", QString::fromUtf8("a\u2028b\u0085c\u007f"),
         "a b c "},
        {"the service's length", QString(130, 'n'), QString(120, 'n')},
        {"a character at the limit is kept whole or not at all", QString(119, 'n') + thumbs,
         QString(119, 'n')},
    };
    for (const Row& row : rows) {
        Launch l;
        l.shown();
        QLineEdit* editor = l.field()->editor();
        // Inserts the text in one piece, as a paste does, where typed keys would arrive one by
        // one.
        editor->insert(row.pasted);
        QVERIFY2(editor->text() == row.kept && l.p.model.draftName() == row.kept, row.name);
        // The cursor has to stand after the kept text, at 120 for the 130 letters, although the
        // field rewrote what was inserted.
        QVERIFY2(editor->cursorPosition() == row.kept.size(), row.name);
        l.shown();
        // Checked again after a render, which could otherwise write a different text back into the
        // field.
        QVERIFY2(editor->text() == row.kept, row.name);
    }
    // What the field shows is what launches.
    Launch l;
    // With the venue screen connected, the single Return below launches instead of warning.
    l.p.screens(1, 2);
    l.shown();
    l.field()->editor()->insert("Demo\nnight");
    QTest::keyClick(l.field()->editor(), Qt::Key_Return);
    QCOMPARE(l.launches(), QStringList({"launchEvent(Demo night,false) t1"}));
}

void TestLaunchGroup::namesShowAsText()
{
    Launch l;
    const QString markup = "<b>Gala</b> &amp; <i>more</i>";
    // The first name ends at the space, so its tags stay with it and have to appear unchanged in
    // the suggested name.
    l.p.auth.state = AuthModel::SignedIn{"ada@example.test", "<i>Ada</i> Lovelace"};
    l.p.lineup.events = {listed("d1", markup, EventWire::Status::draft),
                         listed("old", markup, EventWire::Status::ended)};
    // Both folds are opened so that the ended offer and the form show along with the draft.
    l.p.model.pastOpen = true;
    l.p.model.quickLaunchOpen = true;
    l.shown();
    for (OfferRow* row : l.offers())
        QCOMPARE(row->title()->titleLine()->text(), markup);
    QCOMPARE(l.field()->editor()->placeholderText(), QStringLiteral("<i>Ada</i>'s event"));
    // Takes in hidden labels too. A QLabel left at its default format would guess from the text
    // and render such a name as rich text.
    for (QLabel* label : l.view.findChildren<QLabel*>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestLaunchGroup::writesScreenshots()
{
    {
        Launch l;
        l.p.lineup.events = {listed("old", "Spring showcase", EventWire::Status::ended),
                             listed("d1", "Friday demo night", EventWire::Status::draft)};
        l.p.model.pastOpen = true;
        l.p.model.quickLaunchOpen = true;
        // Called for its settling, so that the picture shows both folds open.
        l.shown();
        writePanelShot(l.view, "panel-launch-group-offers");
    }
    {
        Launch l;
        // Sets the flag directly, which gives the same warned form as a first press without a
        // screen.
        l.p.model.launchWarned = true;
        l.shown();
        writePanelShot(l.view, "panel-launch-group-warned");
    }
}

QTEST_MAIN(TestLaunchGroup)
#include "TestLaunchGroup.moc"
