/*
 * Checks the text helpers of the panel: trimming, splitting into words, cutting to a length and
 * showing a time of day. Most tests come as a pair in the manner of Qt Test, where the function
 * ending in _data fills named rows and the test of the same name runs once for each of them. The
 * expected values fix which blanks count and that a cut never splits a visible character.
 */
#include "Features/ControlPanel/PanelText.h"

#include <QTest>

using namespace Zadizo;

class TestPanelText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trimsSpaceSeparatorsAndTabsOnly_data();
    void trimsSpaceSeparatorsAndTabsOnly();
    void wordsSplitAtThePlainSpace();
    void limitCutsAfterWholeCharacters_data();
    void limitCutsAfterWholeCharacters();
    void timeOfDayInTheLocalesShortForm_data();
    void timeOfDayInTheLocalesShortForm();
};

// Blanks are taken off the ends only, and a line break is not one of them: "\nAda\r\n" comes back
// unchanged.
void TestPanelText::trimsSpaceSeparatorsAndTabsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("spaces and tabs") << " \t ada@example.test \t"
                                     << "ada@example.test";
    QTest::newRow("no-break, ideographic and thin spaces")
        << QString::fromUtf8("\u00a0\u3000Ada\u2009") << "Ada";
    QTest::newRow("inner blanks stay") << "  Ada  Lovelace "
                                       << "Ada  Lovelace";
    QTest::newRow("line breaks are not blanks") << "\nAda\r\n"
                                                << "\nAda\r\n";
    QTest::newRow("blanks only") << QString::fromUtf8(" \t\u00a0") << "";
}

void TestPanelText::trimsSpaceSeparatorsAndTabsOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(PanelText::trimBlanks(text), trimmed);
}

// Narrower than trimBlanks: a no-break space or a tab does not separate words, so the second text
// stays one word. Runs of spaces yield no empty words.
void TestPanelText::wordsSplitAtThePlainSpace()
{
    QCOMPARE(PanelText::words(QStringLiteral("  red  blue green ")), QStringList({"red", "blue", "green"}));
    QCOMPARE(PanelText::words(QString::fromUtf8("Ada\u00a0Lovelace\tKing")),
             QStringList({QString::fromUtf8("Ada\u00a0Lovelace\tKing")}));
    QVERIFY(PanelText::words(QStringLiteral("   ")).isEmpty());
}

void TestPanelText::limitCutsAfterWholeCharacters_data()
{
    // The limit counts UTF-16 units, but a character that does not fit whole is left out. "abe"
    // with its accent is four units, and a limit of 3 keeps "ab", not a bare "e".
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("kept");
    QTest::newRow("within the limit") << "Demo night" << 10 << "Demo night";
    QTest::newRow("one over") << "Demo nights" << 10 << "Demo night";
    // U+1F600 takes two units: it does not fit in the one left.
    QTest::newRow("an emoji is not split") << QString::fromUtf8("abc\U0001F600") << 4 << "abc";
    QTest::newRow("a letter keeps its combining mark") << QString::fromUtf8("abe\u0301") << 3 << "ab";
}

void TestPanelText::limitCutsAfterWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QString, kept);
    QCOMPARE(PanelText::limited(text, limit), kept);
}

void TestPanelText::timeOfDayInTheLocalesShortForm_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("24 hours") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "21:30";
    QTest::newRow("12 hours") << QLocale(QLocale::English, QLocale::UnitedStates) << "9:30 PM";
    QTest::newRow("no locale chosen: no seconds") << QLocale::c() << "21:30";
}

void TestPanelText::timeOfDayInTheLocalesShortForm()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    // Stays set for the whole process, so each row sets its own locale before the call.
    QLocale::setDefault(locale);
    // The 15 seconds are there to be left out: none of the expected texts shows them.
    const QDateTime evening(QDate(2026, 12, 19), QTime(21, 30, 15), Qt::LocalTime);
    QCOMPARE(PanelText::timeOfDay(evening), shown);
}

QTEST_APPLESS_MAIN(TestPanelText)
#include "TestPanelText.moc"
