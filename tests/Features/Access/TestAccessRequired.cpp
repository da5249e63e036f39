/*
 * Clicks the request button of AccessRequired and compares the URLs that reach a fake opener with
 * the expected mailto link, for the built-in contact and for given addresses. It then checks the
 * panel's wording and writes a picture of it.
 */
#include "App/AppConfig.h"
#include "DesignSystem/StyledButton.h"
#include "FakeUrlOpener.h"
#include "Features/Access/AccessRequired.h"
#include "PanelViewProbe.h"

#include <QLabel>
#include <QTest>

#include <memory>

using namespace Zadizo;
using namespace Zadizo::Test;

class TestAccessRequired : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestAccessWritesToTheContact();
};

void TestAccessRequired::requestAccessWritesToTheContact()
{
    struct Row
    {
        const char* name;
        std::optional<QString> address; // absent: the built-in setting
        QList<QUrl> opened;
    };
    // An address that makes no link expects an empty list, so the click must open nothing at all.
    const Row rows[] = {
        {"the setting", std::nullopt, {QUrl("mailto:" + AppConfig::contactEmail())}},
        {"an address", "host@example.test", {QUrl("mailto:host@example.test")}},
        {"an address that makes no link", "two words@example.test", {}},
        {"nor does a line break", "host@example.test\n", {}},
    };
    for (const Row& row : rows) {
        FakeUrlOpener opener;
        // Without an address the shorter constructor is used, which leaves the choice of contact
        // to the view.
        auto view = row.address ? std::make_unique<AccessRequired>(opener, *row.address)
                                : std::make_unique<AccessRequired>(opener);
        layOut(*view);
        QTest::mouseClick(view->findChild<StyledButton*>("requestAccessButton"), Qt::LeftButton);
        // A failure leaves the whole test at once, so the row's name is passed along to tell which
        // one it was.
        QVERIFY2(opener.opened == row.opened, row.name);
    }
    FakeUrlOpener opener;
    AccessRequired view(opener);
    QCOMPARE(view.text()->text(),
             QStringLiteral("Zadizo is invite-only right now.\nAsk us and we'll switch you on."));
    writePanelShot(view, "panel-access-required");
}

// Widgets need a GUI application, hence not the guiless main.
QTEST_MAIN(TestAccessRequired)
#include "TestAccessRequired.moc"
