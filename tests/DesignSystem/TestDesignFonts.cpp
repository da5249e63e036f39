/*
 * Checks that text styles and symbols resolve to the fonts the library installs and not to a
 * substitute. initTestCase has to come first, since the later tests look fonts up by family and
 * find them only once they are installed. Style checks compare what Qt matched with what was asked
 * for, and symbol checks look for each listed name's character in the icon font itself. The last
 * test goes through FatalProbe, because the outcome it expects would end the test run.
 */
#include "DesignSystem/DesignFonts.h"
#include "DesignSystem/Symbols.h"
#include "DesignSystem/Theme.h"
#include "FatalProbe.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTest>

using namespace Zadizo;

// Lets a TextStyle be stored in a QVariant, which is how test data columns carry their values to
// QFETCH.
Q_DECLARE_METATYPE(Tokens::TextStyle)

// Runs with a font configuration that holds no fonts at all, so only what the library ships can match.
class TestDesignFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stylesResolveToTheShippedFaceAtTheirPixelSize_data();
    void stylesResolveToTheShippedFaceAtTheirPixelSize();
    void everyNamedSymbolIsInTheIconFont();
    void unknownSymbolStopsADebugBuild();
};

void TestDesignFonts::initTestCase()
{
    QVERIFY2(DesignFonts::install(), "a shipped font did not load: resources dropped or not built in");
    // A second call has to report success too, so callers may install without asking whether it
    // was done before.
    QVERIFY(DesignFonts::install());
    QCOMPARE(DesignFonts::sansFamily(), QStringLiteral("Inter"));
    QCOMPARE(DesignFonts::monoFamily(), QStringLiteral("JetBrains Mono"));
    const QStringList shipped = {DesignFonts::sansFamily(), DesignFonts::monoFamily(),
                                 DesignFonts::symbolFamily()};
    // Generic names can be listed by the font database without a font of that name behind them, so
    // they don't count as fonts of the machine.
    const QStringList generic = {QStringLiteral("Monospace"), QStringLiteral("Sans Serif"),
                                 QStringLiteral("Serif")};
    for (const QString& family : QFontDatabase::families()) {
        if (generic.contains(family))
            continue;
        // Matching by prefix also accepts a family listed with a suffix: "Inter Medium" passes
        // because it starts with "Inter".
        QVERIFY2(std::any_of(shipped.begin(), shipped.end(),
                             [&](const QString& s) { return family.startsWith(s); }),
                 qPrintable(family + " comes from the machine"));
    }
}

void TestDesignFonts::stylesResolveToTheShippedFaceAtTheirPixelSize_data()
{
    QTest::addColumn<Tokens::TextStyle>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::newRow("caption") << Theme::caption << "Inter" << 600;
    QTest::newRow("body") << Theme::body << "Inter" << 400;
    QTest::newRow("row") << Theme::row << "Inter" << 500;
    QTest::newRow("venueWordmark") << Theme::venueWordmark << "Inter" << 600;
    QTest::newRow("code") << Theme::code << "JetBrains Mono" << 500;
    QTest::newRow("codeVenue") << Theme::codeVenue << "JetBrains Mono" << 500;
}

void TestDesignFonts::stylesResolveToTheShippedFaceAtTheirPixelSize()
{
    QFETCH(Tokens::TextStyle, style);
    QFETCH(QString, family);
    QFETCH(int, weight);
    const QFont font = style.font();
    // QFont only holds the request, while QFontInfo tells what was matched. A missing family would
    // show up here under the name of its substitute.
    const QFontInfo info(font);
    QCOMPARE(info.family(), family);
    QCOMPARE(info.weight(), weight);
    QCOMPARE(info.pixelSize(), static_cast<int>(style.size));
    QCOMPARE(info.fixedPitch(), style.mono);
    QCOMPARE(font.letterSpacing(), 0.0);
    // the face really is there: a capital is about 0.7 of the size tall in both families
    const double capital = QFontMetricsF(font).capHeight();
    // At size 20 the capital has to be more than 12 and less than 16 pixels tall.
    QVERIFY2(capital > 0.6 * style.size && capital < 0.8 * style.size, qPrintable(QString::number(capital)));
}

void TestDesignFonts::everyNamedSymbolIsInTheIconFont()
{
    // A raw font is one physical face without fallback, so a character borrowed from another font
    // can't pass as supported.
    const QRawFont raw = QRawFont::fromFont(Symbols::font(12));
    QCOMPARE(QFontInfo(Symbols::font(12)).family(), DesignFonts::symbolFamily());
    const char* names[] = {"arrow.clockwise",
                           "arrow.down.circle",
                           "arrow.uturn.backward",
                           "checkmark",
                           "chevron.down",
                           "chevron.right",
                           "doc.on.doc",
                           "envelope",
                           "exclamationmark.triangle.fill",
                           "iphone",
                           "line.3.horizontal",
                           "lock",
                           "person.fill",
                           "play.fill",
                           "qrcode",
                           "tv.slash",
                           "xmark"};
    for (const char* name : names) {
        const QString c = Symbols::character(QString::fromLatin1(name));
        // The size check comes first because at(0) needs a character to read. It also limits each
        // symbol to a single UTF-16 unit.
        QVERIFY2(c.size() == 1 && raw.supportsCharacter(c.at(0)), name);
    }
    // Looking up an unknown name gives an empty string and doesn't stop, even in a debug build.
    QVERIFY(Symbols::character(u"no.such.symbol").isEmpty());
}

// A misspelt symbol would leave a blank in a row; a debug build stops and names it.
void TestDesignFonts::unknownSymbolStopsADebugBuild()
{
    // The correctly spelt name is the control: it shows that the probe runs to its end, so a stop
    // below is due to the name.
    const FatalProbe known = FatalProbe::run({QStringLiteral("symbol"), QStringLiteral("envelope")});
    QVERIFY(!known.stopped);
    QCOMPARE(known.out, QStringLiteral("drawn"));
    const FatalProbe unknown = FatalProbe::run({QStringLiteral("symbol"), QStringLiteral("envelop")});
#ifdef QT_NO_DEBUG
    QVERIFY(!unknown.stopped);
#else
    QVERIFY(unknown.stopped);
    QVERIFY2(unknown.errLines.join(u'\n').contains(QStringLiteral("no symbol named \"envelop\"")),
             qPrintable(unknown.errLines.join(u'\n')));
#endif
}

QTEST_MAIN(TestDesignFonts)
#include "TestDesignFonts.moc"
