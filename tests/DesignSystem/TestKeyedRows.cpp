/*
 * Feeds successive snapshots of people to a keyed row list and checks which row widgets are kept,
 * made, moved or deleted. The List fixture supplies three callbacks, for the id, for making a row
 * and for applying a value, and counts the calls to the last two. Comparing those counts and the
 * widget pointers across updates shows that a row belongs to an id and not to a position. The
 * second test does the same with a focused field in a shown window.
 */
#include "DesignSystem/KeyedRows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

using namespace Zadizo;

namespace {

struct Person
{
    QString id;
    QString name;
    // Compares id and name, so a renamed person is unequal to the earlier value although the id
    // still matches.
    friend bool operator==(const Person&, const Person&) = default;
};

// A row with a field in it, as a row with an inline confirm or a search box would have.
class PersonRow : public QWidget
{
public:
    PersonRow() : label(new QLabel(this)), field(new QLineEdit(this))
    {
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(label);
        layout->addWidget(field);
    }
    QLabel* label;
    QLineEdit* field;
    int applies = 0;
};

struct List
{
    // The callbacks capture this and the rows refer to the layout, so a List has to stay where it
    // was built.
    List()
        : layout(new QVBoxLayout(&window)), rows(*layout, {[](const Person& p) { return p.id; },
                                                           [this](const Person&) {
                                                               ++made;
                                                               return new PersonRow;
                                                           },
                                                           [](PersonRow& row, const Person& p) {
                                                               ++row.applies;
                                                               row.label->setText(p.name);
                                                           }})
    {
    }
    // The rows as the layout shows them, top to bottom.
    std::vector<PersonRow*> shown() const
    {
        // Read from the layout itself and not from the keyed list, so the two orders can be
        // checked against each other.
        std::vector<PersonRow*> result;
        for (int i = 0; i < layout->count(); ++i)
            result.push_back(static_cast<PersonRow*>(layout->itemAt(i)->widget()));
        return result;
    }

    QWidget window;
    QVBoxLayout* layout;
    int made = 0;
    // Declared last, because its initialiser needs the layout, which in turn needs the window. It
    // is also destroyed first, while both still exist.
    KeyedRows<Person, PersonRow> rows;
};

} // namespace

class TestKeyedRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheDataById();
    void focusAndTypingSurviveASnapshot();
};

void TestKeyedRows::rowsFollowTheDataById()
{
    List list;
    list.rows.update(std::vector<Person>{{"a", "Ada"}, {"b", "Bo"}, {"c", "Cy"}});
    QCOMPARE(list.made, 3);
    PersonRow* a = list.rows.row("a");
    // A guarded pointer, since this row is about to be deleted and a plain pointer could not show
    // that.
    QPointer<PersonRow> b = list.rows.row("b");
    PersonRow* c = list.rows.row("c");
    QCOMPARE(list.shown(), (std::vector<PersonRow*>{a, b, c}));

    // Reordered, one renamed, one gone, one new, and a repeated id.
    list.rows.update(std::vector<Person>{{"c", "Cy"}, {"d", "Di"}, {"a", "Ada L."}, {"c", "Cy again"}});
    // Just "d" is new, so one row is added to the three. The repeated "c" makes no second row, and
    // its first value wins, as the label checks below show.
    QCOMPARE(list.made, 4);
    // The removed row is gone as soon as update returns, with no event loop run in between.
    QVERIFY(b.isNull());
    PersonRow* d = list.rows.row("d");
    QCOMPARE(list.rows.row("a"), a);
    QCOMPARE(list.rows.row("c"), c);
    QCOMPARE(list.shown(), (std::vector<PersonRow*>{c, d, a}));
    QCOMPARE(list.rows.rows(), list.shown());
    QCOMPARE(a->label->text(), QStringLiteral("Ada L."));
    QCOMPARE(c->label->text(), QStringLiteral("Cy"));
    // Applied once when made, then only on a change of value.
    QCOMPARE(a->applies, 2);
    QCOMPARE(c->applies, 1);
    QCOMPARE(d->applies, 1);

    list.rows.update(std::vector<Person>{});
    QCOMPARE(list.layout->count(), 0);
    QCOMPARE(list.rows.size(), 0u);
}

void TestKeyedRows::focusAndTypingSurviveASnapshot()
{
    List list;
    list.rows.update(std::vector<Person>{{"a", "Ada"}, {"b", "Bo"}, {"c", "Cy"}});
    list.window.show();
    QApplication::setActiveWindow(&list.window);
    // Keyboard focus needs an active window, so the test waits for it before focusing the field.
    QVERIFY(QTest::qWaitForWindowActive(&list.window));
    QLineEdit* field = list.rows.row("b")->field;
    field->setFocus();
    QTest::keyClicks(field, "half");
    QCOMPARE(QApplication::focusWidget(), field);

    // The focused row moves to the top while another row changes and a third goes.
    list.rows.update(std::vector<Person>{{"b", "Bo"}, {"a", "Ada L."}});
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(list.rows.row("b")->field, field);
    // Typing on without focusing again shows that the cursor position survived too, as the new
    // letters land after the old ones.
    QTest::keyClicks(field, " done");
    QCOMPARE(field->text(), QStringLiteral("half done"));
    QCOMPARE(list.shown().front(), list.rows.row("b"));
}

QTEST_MAIN(TestKeyedRows)
#include "TestKeyedRows.moc"
