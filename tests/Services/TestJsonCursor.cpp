/*
 * Feeds byte strings to JsonCursor through one small reader and compares what comes back for the
 * member k. The reader walks an object key by key, reads or skips each value, and trusts the text
 * only if the cursor reports a finished document.
 */
#include "Services/JsonCursor.h"

#include <QTest>

using namespace Zadizo;

namespace {

// Reads a document whose one member "k" should hold a text, skipping everything else; the text or
// "<refused>".
QString readK(const QByteArray& json, bool camelCase = false)
{
    JsonCursor cursor(json, camelCase);
    QString text = "<none>";
    if (cursor.peek() != JsonCursor::Kind::object)
        return "<refused>";
    bool first = true;
    QByteArrayView key;
    while (cursor.nextKey(first, key)) {
        if (key == "k" || key == "kA") {
            // For {"k":5} this returns false but must still move past the 5, or the document would
            // not count as finished.
            if (!cursor.readString(text))
                text = "<not text>";
        } else {
            cursor.skip();
        }
    }
    // The loop ends on a syntax error as well as at the closing brace, so finished() decides
    // whether the text found so far counts.
    return cursor.finished() ? text : "<refused>";
}

} // namespace

// The byte reader behind snapshot frames: strict JSON, nothing read past a syntax error.
class TestJsonCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAndRefuses_data();
    void readsAndRefuses();
};

void TestJsonCursor::readsAndRefuses_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("camelCase");
    QTest::addColumn<QString>("result");
    // The cells go in column order, with camelCase second; it is the last parameter here only so
    // that it can default to false.
    const auto row = [](const char* name, QByteArray json, QString result, bool camelCase = false) {
        QTest::newRow(name) << json << camelCase << result;
    };
    row("plain", R"({"k":"v"})", "v");
    row("white space everywhere", " \t\r\n{ \"k\" : \"v\" , \"x\" : [ 1 , -2.5e+3 , true , null , { } ] } \n",
        "v");
    row("escapes", R"({"k":"a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"})", "a\"\\/\b\f\n\r\t\u00e9\U0001F600");
    row("escaped key", R"({"\u006b":"v"})", "v");
    row("UTF-8 kept", "{\"k\":\"Zo\xc3\xab\"}", "Zo\u00eb");
    row("last of two wins", R"({"k":"a","k":"b"})", "b");
    row("not text", R"({"k":5})", "<not text>");
    row("snake key converted", R"({"k_a":"v"})", "v", true);
    row("snake key kept without conversion", R"({"k_a":"v"})", "<none>");
    row("trailing garbage", R"({"k":"v"} x)", "<refused>");
    row("two documents", R"({"k":"v"}{})", "<refused>");
    row("trailing comma", R"({"k":"v",})", "<refused>");
    row("trailing comma in array", R"({"x":[1,],"k":"v"})", "<refused>");
    row("missing colon", R"({"k" "v"})", "<refused>");
    row("unknown escape", R"({"k":"\x"})", "<refused>");
    row("short unicode escape", R"({"k":"\u12"})", "<refused>");
    row("raw control character", "{\"k\":\"a\tb\"}", "<refused>");
    row("invalid UTF-8", "{\"k\":\"\xff\"}", "<refused>");
    row("unterminated text", R"({"k":"v)", "<refused>");
    row("unterminated object", R"({"k":"v")", "<refused>");
    row("leading zero", R"({"x":01,"k":"v"})", "<refused>");
    row("bare fraction", R"({"x":.5,"k":"v"})", "<refused>");
    row("dangling exponent", R"({"x":1e,"k":"v"})", "<refused>");
    row("plus sign", R"({"x":+1,"k":"v"})", "<refused>");
    row("misspelt literal", R"({"x":tru,"k":"v"})", "<refused>");
    row("not an object", R"(["k"])", "<refused>");
    row("empty", "", "<refused>");
    // The outer object is one level, so 1023 arrays inside it reach 1024, the deepest nesting
    // accepted. One more array makes 1025 and is refused.
    row("nesting at the limit", R"({"k":"v","x":)" + QByteArray(1023, '[') + QByteArray(1023, ']') + "}",
        "v");
    row("nesting past the limit", R"({"k":"v","x":)" + QByteArray(1024, '[') + QByteArray(1024, ']') + "}",
        "<refused>");
}

void TestJsonCursor::readsAndRefuses()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, camelCase);
    QFETCH(QString, result);
    QCOMPARE(readK(json, camelCase), result);
}

QTEST_GUILESS_MAIN(TestJsonCursor)
#include "TestJsonCursor.moc"
