/*
 * Draws the components in three states, resting, hovered and pressed, and saves them side by side
 * as one PNG for a person to look at. A list of entries supplies a name and a factory for each
 * line; the test builds a new widget and clock for every state, shows it, puts it in that state
 * and renders it. The pictures are collected first, because the check for reactions and the height
 * of the sheet both need them before painting starts. Apart from the saved picture, the test fails
 * when an entry that should react looks the same in all three states.
 */
#include "DesignSystem/CopyOnHover.h"
#include "DesignSystem/CountPill.h"
#include "DesignSystem/FoldRow.h"
#include "DesignSystem/GripAvatar.h"
#include "DesignSystem/GroupLabel.h"
#include "DesignSystem/HostAvatar.h"
#include "DesignSystem/HostTag.h"
#include "DesignSystem/InitialsAvatar.h"
#include "DesignSystem/InsertionLine.h"
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/OnTag.h"
#include "DesignSystem/PanelCheckbox.h"
#include "DesignSystem/PanelField.h"
#include "DesignSystem/PanelGroup.h"
#include "DesignSystem/PanelRow.h"
#include "DesignSystem/PitchTimer.h"
#include "DesignSystem/PlainTextClipboard.h"
#include "DesignSystem/RowDivider.h"
#include "DesignSystem/RowStatus.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StatusDot.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Styling.h"
#include "DesignSystem/SymbolAvatar.h"
#include "DesignSystem/Theme.h"
#include "TestClock.h"
#include "WidgetProbe.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace Zadizo;
using namespace std::chrono_literals;

namespace {

// The values 0, 1 and 2 index Rendered::states and follow the order of the column headings, so a
// reordering here has to be repeated there.
enum State { resting, hovered, pressed };

// Reports success without touching the system clipboard, so a pressed CopyOnHover shows its
// confirmation and the user's clipboard stays as it was.
class NullClipboard final : public PlainTextClipboard
{
public:
    bool put(const QString&) override { return true; }
};

struct Entry
{
    QString name;
    // Called once per state, so it must build a new widget each time. The widget has no parent,
    // and the caller deletes it.
    std::function<QWidget*(Test::TestClock&)> make;
    // Width for widgets that fill their row; 0 keeps their own size.
    int width = 0;
};

// Makes a label with a text style and colour from the theme, for use as the content of a button.
// Plain text format stops Qt from guessing that a string with tags is rich text.
QLabel* plainLabel(const QString& text, const Tokens::TextStyle& style, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    Styling::textStyle(label, style);
    // Changes one colour in a copy of the label's palette and sets it back, which leaves the other
    // roles alone.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// Style and label are captured by value because the factory runs later, after the arguments of
// this call are gone.
Entry button(const QString& name, ButtonStyle style, const QString& label)
{
    return {name, [style, label](Test::TestClock&) { return new StyledButton(style, label); }};
}

Entry iconButton(const QString& name, ButtonStyle style, const QString& symbol)
{
    return {name, [style, symbol](Test::TestClock&) { return StyledButton::symbol(style, symbol); }};
}

// A row with a title much longer than its subtitle, so the group shows how RowTitle copes when the
// avatar and the status compete for the width.
QWidget* presenterRow(Test::TestClock& clock)
{
    auto* row = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    row->addWidget(new GripAvatar(QStringLiteral("GH"), 1, Theme::avatar, false));
    row->addSpacing(Theme::space2);
    row->addWidget(new RowTitle(QStringLiteral("Grace Hopper and the very long talk title"),
                                QStringLiteral("Compilers for everyone"), Theme::row, false, clock));
    row->addStretch();
    row->addWidget(new RowStatus(QStringLiteral("Next"), RowStatus::Tone::muted));
    return row;
}

// The tall row of the group, with a live avatar, a title without a subtitle and a running timer.
QWidget* hostRow(Test::TestClock& clock)
{
    auto* row = new PanelRow(Theme::heroRowHeight, Theme::rowGutter);
    row->addWidget(new HostAvatar(Theme::avatarAct, true));
    row->addSpacing(Theme::space3);
    row->addWidget(new RowTitle(QStringLiteral("You"), std::nullopt, Theme::title, false, clock));
    row->addSpacing(Theme::space2);
    row->addWidget(new HostTag);
    row->addStretch();
    // The start lies 754 seconds before the clock's own time, so the act has been running for 12
    // minutes and 34 seconds. Taking the time from the test clock keeps the picture the same from
    // run to run.
    row->addWidget(new PitchTimer(clock.wallNow().addSecs(-754), true, clock));
    return row;
}

// Stacks the rows, divider and insertion line to show them against each other. The signature
// matches Entry::make, so the function itself serves as the factory in entries().
QWidget* group(Test::TestClock& clock)
{
    auto* g = new PanelGroup;
    g->addRow(new GroupLabel(QStringLiteral("Launch")));
    g->addRow(hostRow(clock));
    g->addRow(new RowDivider);
    g->addRow(presenterRow(clock));
    g->addRow(new InsertionLine);
    auto* ghost = new PanelRow(Theme::rowHeight, Theme::rowGutter);
    // The ghost avatar goes with the dimmed title two lines on; together they show a guest who has
    // not joined.
    ghost->addWidget(new InitialsAvatar(QStringLiteral("?"), 0, Theme::avatar, true, false));
    ghost->addSpacing(Theme::space2);
    ghost->addWidget(new RowTitle(QStringLiteral("Invited guest"), QStringLiteral("Not joined yet"),
                                  Theme::row, true, clock));
    ghost->addStretch();
    ghost->addWidget(new OnTag(QStringLiteral("On stage")));
    g->addRow(ghost);
    return g;
}

// Lists the lines of the sheet in the order they are drawn. The names are more than captions: the
// test looks at them to decide which entries need not react, so a rename can switch that check on
// or off.
QList<Entry> entries()
{
    QList<Entry> list = {
        button(QStringLiteral("capsulePrimarySmall"), ButtonStyles::capsulePrimarySmall,
               QStringLiteral("Invite")),
        button(QStringLiteral("capsulePrimary"), ButtonStyles::capsulePrimary, QStringLiteral("Start event")),
        button(QStringLiteral("capsulePrimaryLarge"), ButtonStyles::capsulePrimaryLarge,
               QStringLiteral("Sign in")),
        button(QStringLiteral("capsuleSecondary"), ButtonStyles::capsuleSecondary, QStringLiteral("Cancel")),
        button(QStringLiteral("capsuleStop"), ButtonStyles::capsuleStop, QStringLiteral("End event")),
        button(QStringLiteral("capsuleStopSmall"), ButtonStyles::capsuleStopSmall, QStringLiteral("Stop")),
        button(QStringLiteral("capsuleStop large"), CapsuleStopButtonStyle{CapsuleSize::large},
               QStringLiteral("End now")),
        button(QStringLiteral("rowLink"), ButtonStyles::rowLink, QStringLiteral("Skip")),
        button(QStringLiteral("rowLinkStop"), ButtonStyles::rowLinkStop, QStringLiteral("Remove")),
        iconButton(QStringLiteral("rowIcon"), ButtonStyles::rowIcon, QStringLiteral("arrow.clockwise")),
        iconButton(QStringLiteral("rowIconLink"), ButtonStyles::rowIconLink, QStringLiteral("qrcode")),
        iconButton(QStringLiteral("rowIconLinkLarge"), ButtonStyles::rowIconLinkLarge,
                   QStringLiteral("iphone")),
        iconButton(QStringLiteral("rowIconRemove"), ButtonStyles::rowIconRemove, QStringLiteral("xmark")),
        iconButton(QStringLiteral("rowIconStop"), ButtonStyles::rowIconStop, QStringLiteral("xmark")),
        {QStringLiteral("panelRow"),
         [](Test::TestClock&) {
             // The content is a widget of its own, so the button has to size itself around a
             // layout and not around a label text. The entry is 300 wide, and the stretch keeps
             // the text at the left.
             auto* content = new QWidget;
             auto* line = new QHBoxLayout(content);
             line->setContentsMargins(12, 0, 12, 0);
             line->addWidget(plainLabel(QStringLiteral("Open the venue screen"), Theme::row, Theme::text1));
             line->addStretch();
             content->setFixedHeight(int(Theme::rowHeight));
             return new StyledButton(ButtonStyles::panelRow, content);
         },
         300},
        {QStringLiteral("statusPill"),
         [](Test::TestClock&) {
             auto* content = new QWidget;
             auto* line = new QHBoxLayout(content);
             line->setContentsMargins(0, 0, 0, 0);
             line->setSpacing(6);
             line->addWidget(new StatusDot(true));
             line->addWidget(new QLabel(QStringLiteral("Venue on Display 2")));
             return new StyledButton(ButtonStyles::statusPill, content);
         }},
        iconButton(QStringLiteral("QR enabled"), QRButtonStyle{false, true}, QStringLiteral("qrcode")),
        iconButton(QStringLiteral("QR showing"), QRButtonStyle{true, true}, QStringLiteral("qrcode")),
        iconButton(QStringLiteral("QR not enabled"), QRButtonStyle{false, false}, QStringLiteral("qrcode")),
        {QStringLiteral("FoldRow count"),
         [](Test::TestClock&) { return new FoldRow(QStringLiteral("Queue"), true, 4); }, 300},
        {QStringLiteral("FoldRow quiet"),
         [](Test::TestClock&) { return new FoldRow(QStringLiteral("Earlier tonight"), false, std::nullopt); },
         300},
        {QStringLiteral("PanelField"),
         [](Test::TestClock& clock) {
             return new PanelField(QStringLiteral("Search or invite by email"), false, false, clock);
         },
         300},
        {QStringLiteral("MarqueeText"),
         [](Test::TestClock& clock) {
             auto* text = new MarqueeText(QStringLiteral("A title that does not fit into its row at all"),
                                          Theme::row, Theme::text1, clock);
             // A fixed width holds through the adjustSize call in the test, so this entry needs no
             // width of its own and the long title has too little room.
             text->setFixedWidth(180);
             return text;
         }},
        {QStringLiteral("CopyOnHover"),
         [](Test::TestClock& clock) {
             // Static because the button outlives this call and still writes to the clipboard when
             // it is clicked.
             static NullClipboard clipboard;
             return new CopyOnHover(QStringLiteral("K7Q2PX"), QStringLiteral("Copy the join code"),
                                    plainLabel(QStringLiteral("K7Q2PX"), Theme::code, Theme::text1), clock,
                                    clipboard);
         }},
        {QStringLiteral("avatars"),
         [](Test::TestClock&) {
             auto* strip = new QWidget;
             auto* line = new QHBoxLayout(strip);
             line->setSpacing(10);
             // Indices 0 to 5 put six avatars next to each other with the same initials, so the
             // index is what sets them apart. The one at index 2 is also live.
             for (int i = 0; i < 6; ++i)
                 line->addWidget(new InitialsAvatar(QStringLiteral("AB"), i, Theme::avatar, false, i == 2));
             line->addWidget(new InitialsAvatar(QStringLiteral("CD"), 0, Theme::avatarAct, false, true));
             line->addWidget(new InitialsAvatar(QStringLiteral("GH"), 0, Theme::avatarAct, true, false));
             line->addWidget(new HostAvatar(Theme::avatar, false));
             line->addWidget(new SymbolAvatar(QStringLiteral("lock"), Theme::avatarAct));
             line->addWidget(new GripAvatar(QStringLiteral("EF"), 4, Theme::avatar, false));
             return strip;
         }},
        {QStringLiteral("tags, dots, checkbox"),
         [](Test::TestClock&) {
             auto* strip = new QWidget;
             auto* line = new QHBoxLayout(strip);
             line->setSpacing(10);
             line->addWidget(new HostTag);
             line->addWidget(new OnTag(QStringLiteral("Live")));
             line->addWidget(new CountPill(7));
             // A negative count of three digits stands next to the single 7, so the sheet shows
             // the sign and the wider pill too.
             line->addWidget(new CountPill(-120));
             line->addWidget(new StatusDot(true));
             line->addWidget(new StatusDot(false));
             line->addWidget(new PanelCheckbox(QStringLiteral("Show join code"), true));
             return strip;
         }},
        {QStringLiteral("PanelGroup"), group, 320},
    };
    return list;
}

// Puts the widget in the state shown in a column of the sheet.
void enter(QWidget* widget, State state, Test::TestClock& clock)
{
    // The pointer rests on the widget itself and on whatever draws its own hover inside it. A window
    // shown under the platform's pointer has had an enter event already: resting takes it away.
    QList<QWidget*> targets{widget};
    // The search covers all descendants, so the avatars and marquees deep inside a PanelGroup are
    // hovered too. A hover on the outer widget alone would not reach them.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (qobject_cast<GripAvatar*>(child) || qobject_cast<MarqueeText*>(child))
            targets.append(child);
    for (QWidget* target : targets) {
        // Leaving first puts every target in the same starting state, so the hover that follows is
        // a real change.
        Test::unhover(target);
        if (state != resting)
            Test::hover(target);
    }
    if (state == resting)
        return;
    // A field has no pressed look, so its third column shows the shake instead, 25 ms after it was
    // triggered. The return skips the long advance at the end, which would carry the clock far
    // past that moment.
    if (auto* field = qobject_cast<PanelField*>(widget)) {
        if (state == pressed) {
            field->setShake(1);
            clock.advance(25ms);
        }
        return;
    }
    // The click goes to NullClipboard, which reports success, so the cell shows the confirmation.
    // Returning here matters: the confirmation lasts about 1500 ms, and the advance below would
    // use that up.
    if (auto* copy = qobject_cast<CopyOnHover*>(widget)) {
        if (state == pressed)
            copy->click();
        return;
    }
    // setDown gives the pressed look without emitting pressed or clicked, so no action runs. In
    // the hovered state it sets false.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setDown(state == pressed);
    // Gives effects that run on the clock, such as the marquee, time to get under way before the
    // picture is taken.
    clock.advance(1500ms);
}

} // namespace

class TestComponentSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheSheet();
};

void TestComponentSheet::writesTheSheet()
{
    // The temporary directory is the fallback when the variable is not set.
    const QString outputDir = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(QDir().mkpath(outputDir));

    // The sheet is 170 + 3 * 420 = 1430 pixels wide. The widest entry is 320, which fits a cell
    // with the padding of 10 on its left.
    constexpr int nameWidth = 170, cellWidth = 420, pad = 10;
    struct Rendered
    {
        QString name;
        // Indexed by State, so the array needs one place for each value of the enum.
        QImage states[3];
    };
    QList<Rendered> rows;
    for (const Entry& entry : entries()) {
        Rendered r{entry.name, {}};
        for (State state : {resting, hovered, pressed}) {
            // A new clock for each state keeps timers and elapsed time from leaking into the next
            // picture. It is declared before the widget, so it is destroyed after it.
            Test::TestClock clock;
            std::unique_ptr<QWidget> widget(entry.make(clock));
            widget->adjustSize();
            // Widens row-like entries to the given width and takes the height from the size hint.
            // For a width of 0 the size from adjustSize stands.
            if (entry.width)
                widget->resize(entry.width, widget->sizeHint().height());
            widget->show();
            // Waits until the window is on screen, so an enter event sent by the platform on
            // showing has arrived before enter() sets the state. A timeout ends the whole test.
            QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
            enter(widget.get(), state, clock);
            // Delivers pending layout requests, so a change of state that alters the layout is in
            // the picture.
            QCoreApplication::sendPostedEvents();
            r.states[state] = Test::render(widget.get());
        }
        rows.append(r);
    }

    // Buttons that react show it: the hovered or pressed state differs from the resting one.
    for (const Rendered& r : rows) {
        // These entries are let through without a visible reaction. The match is on names from
        // entries(), by prefix for the QR and tags entries and exactly for the other two, so
        // "FoldRow quiet" is still checked.
        if (r.name.startsWith(QLatin1String("QR")) || r.name == QLatin1String("avatars") ||
            r.name.startsWith(QLatin1String("tags")) || r.name == QLatin1String("FoldRow count"))
            continue;
        // One differing state is enough. QImage compares size and pixels, so a widget that merely
        // grows counts as reacting.
        const bool reacts = r.states[hovered] != r.states[resting] || r.states[pressed] != r.states[resting];
        QVERIFY2(reacts, qPrintable(r.name));
    }

    // The 40 pixels hold the headings. The sum must use the same row height as the drawing loop
    // below, or the last rows would be cut off: a tallest picture of 28 adds 28 + 2 * 10 = 48.
    int height = 40;
    for (const Rendered& r : rows)
        height += std::max({r.states[0].height(), r.states[1].height(), r.states[2].height(), 16}) + 2 * pad;
    QImage sheet(nameWidth + 3 * cellWidth, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn. Transparent
    // parts of the widgets then show the theme's base colour.
    sheet.fill(Theme::bgBase);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Styling::textStyle(p, Theme::caption);
    p.setPen(Theme::text3);
    const char* headings[] = {"resting", "hovered", "pressed"};
    // The headings start at x = 180, 600 and 1020, the same offsets as the pictures beneath them.
    // The 24 is the baseline of the text, not its top.
    for (int c = 0; c < 3; ++c)
        p.drawText(QPointF(nameWidth + c * cellWidth + pad, 24), QString::fromLatin1(headings[c]));
    int y = 40;
    for (const Rendered& r : rows) {
        // The tallest of the three states sets the height of the line, with at least 16 so that
        // the name has room beside a very small widget.
        const int rowHeight =
            std::max({r.states[0].height(), r.states[1].height(), r.states[2].height(), 16});
        p.setPen(Theme::lineHairline);
        p.drawLine(0, y, sheet.width(), y);
        Styling::textStyle(p, Theme::micro);
        p.setPen(Theme::text2);
        // The name is centred on the height of the line in a box 150 wide, which keeps it clear of
        // the first picture.
        p.drawText(QRectF(pad, y + pad, nameWidth - 2 * pad, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   r.name);
        for (int c = 0; c < 3; ++c)
            p.drawImage(QPoint(nameWidth + c * cellWidth + pad, y + pad), r.states[c]);
        y += rowHeight + 2 * pad;
    }
    // The painter must let go of the image before it is saved, so that all drawing is finished.
    p.end();
    const QString path = QDir(outputDir).filePath(QStringLiteral("design-components.png"));
    // An unwritable path fails the test here, and the log line after it is reached for a saved
    // sheet alone.
    QVERIFY(sheet.save(path));
    qInfo("sheet: %s", qPrintable(path));
}

QTEST_MAIN(TestComponentSheet)
#include "TestComponentSheet.moc"
