/*
 * Drives the update panel through a real model and a fake URL opener, and checks that a click on
 * its download button opens a release address only when that address is a web page. Each row
 * builds its own opener, model and view, so neither an opened URL nor a refusal carries over into
 * the next row.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/StyledButton.h"
#include "FakeUrlOpener.h"
#include "Features/Update/UpdateModel.h"
#include "Features/Update/UpdateRequired.h"
#include "PanelViewProbe.h"
#include "TestClock.h"

#include <QTest>

using namespace Zadizo;
using namespace Zadizo::Test;

class TestUpdateRequired : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensOnlyAWebRelease();
};

void TestUpdateRequired::opensOnlyAWebRelease()
{
    struct Row
    {
        const char* name;
        QUrl url;
        bool opens;
    };
    const Row rows[] = {
        {"a web page", QUrl("https://example.test/zadizo-1.4.0"), true},
        {"a file", QUrl("file:///usr/bin/env"), false},
        {"a mail link", QUrl("mailto:host@example.test"), false},
    };
    for (const Row& row : rows) {
        FakeUrlOpener opener;
        UpdateModel update(QUrl("http://127.0.0.1:1"), nullptr, opener, std::nullopt);
        UpdateRequired view(update);
        bindRender(view, [&] { view.render(); });
        // An earlier release is shown and settled first, so the label check below proves that a
        // view already rendered follows a change from 1.3.9 to 1.4.0.
        update.required = UpdateModel::Release{"1.3.9", row.url};
        TestClock::settle();
        update.required = UpdateModel::Release{"1.4.0", row.url};
        TestClock::settle();
        auto* button = view.findChild<StyledButton*>("downloadButton");
        QCOMPARE(button->label(), QStringLiteral("Get Zadizo 1.4.0"));
        layOut(view);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(opener.opened == (row.opens ? QList<QUrl>{row.url} : QList<QUrl>{}), row.name);
        QVERIFY2(update.downloadRefused() == !row.opens, row.name);
        if (row.opens)
            writePanelShot(view, "panel-update-required");
    }
}

QTEST_MAIN(TestUpdateRequired)
#include "TestUpdateRequired.moc"
