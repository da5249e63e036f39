/*
 * Checks the sign-in row on a real AuthModel whose requests go to a closed local port. A case
 * writes a state straight into the model, settles the clock so that the bound render runs, lays
 * the view out, and reads texts, leading item and spinner off the widgets. A click then follows,
 * and its effect is read from the model's state and the token store. The order counts: the state
 * has to be rendered before layout, and the picture taken before the click changes the row.
 */
#include "Core/BoundRender.h"
#include "DesignSystem/MarqueeText.h"
#include "DesignSystem/ProgressSpinner.h"
#include "DesignSystem/RowTitle.h"
#include "DesignSystem/StyledButton.h"
#include "FakeSecretStore.h"
#include "FakeUrlOpener.h"
#include "Features/Auth/AuthModel.h"
#include "Features/Auth/AuthPanel.h"
#include "PanelViewProbe.h"
#include "TestClock.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

// The sign-in model on a service that refuses every connection, and a token in the keychain.
struct SignIn
{
    TestClock clock;
    FakeUrlOpener opener;
    TokenStore tokens{"zadizo", "session", std::make_shared<FakeSecretStore>()};
    // Members are built in declaration order and destroyed in reverse, so what the model is built
    // from stands above it, and the view built from the model comes last.
    AuthModel auth{DeviceAuthService(APIClient(QUrl("http://127.0.0.1:1"), clock), AuthModel::clientID),
                   tokens, opener};
    AuthPanel view{auth, clock};

    SignIn()
    {
        TestClock::settle();
        // The stored token makes a click's side effect visible: cancelling must leave "t1" in
        // place, and dismissing a failure must remove it.
        tokens.save("t1");
        bindRender(view, [this] { view.render(); });
    }

    StyledButton* row() { return view.findChild<StyledButton*>("signInRow"); }
    RowTitle* title() { return view.findChild<RowTitle*>("title"); }
    // The leading item that shows.
    QString leading()
    {
        // isVisibleTo() asks whether the item would show if the view did, so the answer does not
        // depend on a window being on screen. The first match in this order wins, and an empty
        // string means that none shows.
        for (const char* name : {"glyph", "spinner", "failedSymbol"})
            if (view.findChild<QWidget*>(name)->isVisibleTo(&view))
                return name;
        return {};
    }
};

} // namespace

class TestAuthPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowByState();
    void signedInLeavesNothingToClick();
};

void TestAuthPanel::rowByState()
{
    struct Row
    {
        const char* shot;
        AuthModel::State state;
        QString title;
        QString subtitle;
        QString leading;
        // What the click did, once the model settles.
        std::function<bool(SignIn&)> clicked;
    };
    const auto signedOut = [](SignIn& s) {
        return std::holds_alternative<AuthModel::SignedOut>(s.auth.state());
    };
    const Row rows[] = {
        // A sign-in starts: its request meets the closed port and fails.
        {"panel-auth-signed-out", AuthModel::SignedOut{}, "Sign in to Zadizo", "Sign in to run your events",
         "glyph",
         [](SignIn& s) {
             // The refusal comes from a real connection attempt, so the event loop has to run
             // until it arrives; a timeout makes the row fail. The token is read only afterwards,
             // to show that a failed sign-in does not cost the stored one.
             return QTest::qWaitFor(
                        [&] { return std::holds_alternative<AuthModel::Failed>(s.auth.state()); }) &&
                    s.tokens.load() == "t1";
         }},
        // Cancelled: back to the start, the token kept.
        {"panel-auth-authorizing", AuthModel::Authorizing{"WXYZ-1234"}, "Approve in your browser",
         "Code: WXYZ-1234 · click to cancel", "spinner",
         [&](SignIn& s) { return signedOut(s) && s.tokens.load() == "t1"; }},
        // Signed out: the token is gone, so the next click starts afresh.
        {"panel-auth-failed", AuthModel::Failed{"The service is down"}, "Sign-in failed",
         "The service is down", "failedSymbol", [&](SignIn& s) { return signedOut(s) && !s.tokens.load(); }},
    };
    for (const Row& row : rows) {
        // A new model and token store per row, since the click changes both and the next row
        // counts on "t1" being there.
        SignIn s;
        s.auth.state = row.state;
        TestClock::settle();
        layOut(s.view);
        QVERIFY2(s.title()->titleLine()->text() == row.title, row.shot);
        QVERIFY2(s.title()->subtitleLine()->text() == row.subtitle, row.shot);
        QVERIFY2(s.leading() == row.leading, row.shot);
        // The spinner turns only while it shows.
        QVERIFY2(s.view.findChild<ProgressSpinner*>()->running() == (row.leading == "spinner"), row.shot);
        writePanelShot(s.view, row.shot);
        QTest::mouseClick(s.row(), Qt::LeftButton);
        TestClock::settle();
        QVERIFY2(row.clicked(s), row.shot);
    }
}

void TestAuthPanel::signedInLeavesNothingToClick()
{
    SignIn s;
    // Starting from a state with a turning spinner gives the last check its meaning: signing in
    // has to stop it, not merely leave it idle.
    s.auth.state = AuthModel::Authorizing{"WXYZ-1234"};
    TestClock::settle();
    layOut(s.view);
    s.auth.state = AuthModel::SignedIn{"ada@example.test", "Ada Lovelace"};
    TestClock::settle();
    for (QWidget* w : s.view.findChildren<QWidget*>())
        QVERIFY(!w->isVisibleTo(&s.view));
    QVERIFY(!s.view.findChild<ProgressSpinner*>()->running());
}

// Widgets need a full application object, which this main creates before the tests run.
QTEST_MAIN(TestAuthPanel)
#include "TestAuthPanel.moc"
