#include "Features/Update/UpdateModel.h"

#include <QTest>

using namespace Zadizo;

class TestUpdateModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isNewer_data();
    void isNewer();
    void manifestURL_data();
    void manifestURL();
};

void TestUpdateModel::isNewer_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("older");
    // a is newer than b; b is newer than a
    QTest::newRow("numeric, not textual") << "1.10"
                                          << "1.9" << true << false;
    QTest::newRow("leading v") << "v2.0"
                               << "1.9.9" << true << false;
    QTest::newRow("v on both ends") << "vv1.2v"
                                    << "1.2" << false << false;
    QTest::newRow("missing positions are zero") << "1.0"
                                                << "1" << false << false;
    QTest::newRow("empty pieces dropped") << "1..2"
                                          << "1.2" << false << false;
    QTest::newRow("pre-release tag is zero") << "1.2.3-beta"
                                             << "1.2.1" << false << true;
    QTest::newRow("letters are zero") << "1.2.beta"
                                      << "1.2.0" << false << false;
    QTest::newRow("capital V is not stripped") << "V3"
                                               << "0.1" << false << true;
    QTest::newRow("signs") << "1.+2"
                           << "1.-2" << true << false;
    QTest::newRow("overflow is zero") << "1.9223372036854775808"
                                      << "1.1" << false << true;
    QTest::newRow("int64 max") << "1.9223372036854775807"
                               << "1.1" << true << false;
    QTest::newRow("sign alone is zero") << "1.+"
                                        << "1.0" << false << false;
    QTest::newRow("spaces are zero") << "1. 2"
                                     << "1.0" << false << false;
}

void TestUpdateModel::isNewer()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, newer);
    QFETCH(bool, older);
    QCOMPARE(UpdateModel::isNewer(a, b), newer);
    QCOMPARE(UpdateModel::isNewer(b, a), older);
}

void TestUpdateModel::manifestURL_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("manifest");
    QTest::newRow("no path") << "https://api.example.test"
                             << "https://api.example.test/v3/native/version?platform=mac";
    QTest::newRow("path") << "https://example.test/api"
                          << "https://example.test/api/v3/native/version?platform=mac";
    QTest::newRow("path with slash") << "http://127.0.0.1:8787/"
                                     << "http://127.0.0.1:8787/v3/native/version?platform=mac";
}

void TestUpdateModel::manifestURL()
{
    QFETCH(QString, base);
    QFETCH(QString, manifest);
    QCOMPARE(UpdateModel::manifestURL(QUrl(base)).toString(), manifest);
}

QTEST_GUILESS_MAIN(TestUpdateModel)
#include "TestUpdateModel.moc"
