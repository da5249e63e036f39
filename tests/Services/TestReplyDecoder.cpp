/*
 * Checks how ReplyDecoder rewrites snake case JSON keys to camel case, first on single keys and
 * then through a whole decoded reply.
 */
#include "Services/ReplyDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Zadizo;

class TestReplyDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void camelCaseKeys_data();
    void camelCaseKeys();
    void convertsEveryObjectKeyNotValues();
};

void TestReplyDecoder::camelCaseKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("converted");
    // Underscores at either end stay, and runs between words collapse. Words are recased just when
    // an inner underscore splits them: "a_bC_dEF" gives a, Bc, Def, while "expiresAt" passes
    // unchanged.
    const QList<std::pair<QString, QString>> rows{
        {"expires_at", "expiresAt"},
        {"expiresAt", "expiresAt"},
        {"verification_uri_complete", "verificationUriComplete"},
        {"id", "id"},
        {"USER_ID", "userId"},
        {"join__url", "joinUrl"},
        {"_private_key_", "_privateKey_"},
        {"__a_b__", "__aB__"},
        {"___", "___"},
        {"_", "_"},
        {"x_", "x_"},
        {"a_bC_dEF", "aBcDef"},
    };
    for (const auto& [key, converted] : rows)
        QTest::newRow(qPrintable(key)) << key << converted;
}

void TestReplyDecoder::camelCaseKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, converted);
    QCOMPARE(ReplyDecoder::camelCaseKey(key), converted);
}

void TestReplyDecoder::convertsEveryObjectKeyNotValues()
{
    // The value "a_b" looks like a key and must survive, as must the null; keys change inside
    // arrays and nested objects too.
    const auto decoded =
        ReplyDecoder::decode(R"({"events":[{"join_code":"a_b","nested":{"ends_by":null}}]})");
    QVERIFY(decoded);
    const auto expected =
        QJsonDocument::fromJson(R"({"events":[{"joinCode":"a_b","nested":{"endsBy":null}}]})");
    QCOMPARE(decoded->toObject(), expected.object());
    QString error;
    QVERIFY(!ReplyDecoder::decode("<html>", &error));
    QVERIFY(!error.isEmpty());
    // Empty input fails as well, and the error pointer may be left out.
    QVERIFY(!ReplyDecoder::decode(""));
}

QTEST_GUILESS_MAIN(TestReplyDecoder)
#include "TestReplyDecoder.moc"
