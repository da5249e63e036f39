/*
 * Builds the app's models, panel, tray icon and venue window and keeps them in step. The
 * constructor makes the venue side, auth(), lineup(), access(), handover() and controlPanel() make
 * their models on first use, and applicationDidFinishLaunching() adds the windows, callbacks and
 * bindings. From then on a binding names the fields to follow, and a sync method reads their
 * present values and applies them. Callbacks and tasks that could outlive the delegate ask alive
 * before touching it. Quitting goes through terminate(), which asks first while an event is on,
 * and ends in finishTerminating().
 */
#include "App/AppDelegate.h"

#include "App/AppConfig.h"
#include "DesignSystem/BrandAsset.h"
#include "DesignSystem/Theme.h"
#include "Features/Access/AccessModel.h"
#include "Features/Auth/AuthModel.h"
#include "Features/ControlPanel/ControlPanelModel.h"
#include "Features/Handover/HandoverModel.h"
#include "Features/Handover/LineupHandover.h"
#include "Features/Lineup/LineupAPIAdapter.h"
#include "Features/Lineup/LineupModel.h"
#include "Features/Lineup/LineupSocketAdapter.h"
#include "Features/Update/UpdateModel.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/NameCardModel.h"
#include "Features/Venue/VenueAwake.h"
#include "Features/Venue/VenueModel.h"
#include "Features/Venue/VenueStreamModel.h"
#include "Features/Venue/VenueWindowController.h"
#include "MenuBarShell/FloatingPanelController.h"
#include "MenuBarShell/FlyoutWindow.h"
#include "MenuBarShell/StatusItemController.h"
#include "Platform/Desktop/WindowLevel.h"

#include <QAction>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>

namespace Zadizo {

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& color)
{
    // Turns an sRGB channel from 0 to 1 into linear light. The weights below add up to 1, so black
    // gives 0 and white 1.
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05, or 21; two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkAppearance()
{
    QPalette palette;
    const auto both = [&](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    both(QPalette::Window, Theme::bgBase);
    both(QPalette::WindowText, Theme::text1);
    both(QPalette::Base, Theme::bgBase);
    both(QPalette::AlternateBase, Theme::bgRaised);
    both(QPalette::Text, Theme::text1);
    both(QPalette::PlaceholderText, Theme::text3);
    both(QPalette::Button, Theme::bgRaised);
    both(QPalette::ButtonText, Theme::text1);
    both(QPalette::ToolTipBase, Theme::bgRaised);
    both(QPalette::ToolTipText, Theme::text1);
    both(QPalette::Highlight, Theme::fillControl);
    both(QPalette::HighlightedText, Theme::text1);
    // These must follow the calls above, which set the colour for all groups, the disabled one
    // included, and would overwrite them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::text3);
    palette.setColor(QPalette::Disabled, QPalette::Text, Theme::text3);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::text3);
    return palette;
}

} // namespace

// The initialisers read m_platform and not the platform parameter, which has been moved from by
// then.
AppDelegate::AppDelegate(AppPlatform platform, AppViews views)
    : m_platform(std::move(platform)),
      m_views(std::move(views)),
      m_macPower(m_platform.power),
      m_tokens(AppConfig::keychainService, AppConfig::keychainAccount, m_platform.secrets),
      m_api(m_platform.apiBaseURL, *m_platform.clock)
{
    m_venue = std::make_unique<VenueModel>(*m_platform.displays);
    m_awake = std::make_unique<VenueAwake>(*m_platform.inhibitors, *m_platform.power);
    // The capture backend asks for the venue display and our own windows through callbacks, so it
    // gets the values of the moment it asks. The panel window does not exist yet at this point.
    X11CaptureBackend::Desktop desktop;
    desktop.displays = m_platform.displays.get();
    desktop.venueDisplay = [this, alive = m_guard.watch()] {
        return alive ? m_venue->displayID.peek() : std::nullopt;
    };
    desktop.ownWindowRects = [this, alive = m_guard.watch()] {
        QList<QRect> rects;
        // Before launch has made the panel, or once the delegate is gone, there are no windows of
        // ours to report.
        if (!alive || !m_panelWindow)
            return rects;
        if (m_panelWindow->panel()->isVisible())
            rects.append(X11CaptureBackend::nativeFrame(*m_panelWindow->panel()));
        if (const FlyoutWindow* flyout = m_panelWindow->flyout(); flyout && flyout->window()->isVisible())
            rects.append(X11CaptureBackend::nativeFrame(*flyout->window()));
        return rects;
    };
    m_captureBackend = m_platform.makeCapture(std::move(desktop));
    // Holds a reference to the backend, so the backend has to be made first.
    m_capture = std::make_unique<MyScreenCapture>(*m_captureBackend);
    m_update = std::make_unique<UpdateModel>(m_platform.apiBaseURL, m_platform.network.get(), *m_platform.opener);
    m_stream = std::make_unique<VenueStreamModel>(m_platform.pages);
    m_nameCard = std::make_unique<NameCardModel>(std::chrono::seconds(8), *m_platform.clock);
}

AppDelegate::~AppDelegate()
{
    // The tasks and bindings stop first, so no sync runs against windows or models that are being
    // taken down.
    m_macWatch.cancel();
    m_trayWatch.cancel();
    m_bindings.clear();
    delete m_quitAlert;
    // The windows go before the models they show.
    m_venueWindow.reset();
    m_panelWindow.reset();
    m_statusItem.reset();
    // Tests the member itself, because lineup() would build a model just to stop it.
    if (m_lineup)
        m_lineup->stop();
}

AuthModel& AppDelegate::auth()
{
    // Built on the first call and kept; later calls return the same model, so callers may hold the
    // reference for as long as the delegate lives.
    if (!m_auth)
        m_auth = std::make_unique<AuthModel>(DeviceAuthService(m_api, AuthModel::clientID), m_tokens,
                                             *m_platform.opener);
    return *m_auth;
}

LineupModel& AppDelegate::lineup()
{
    if (!m_lineup) {
        // The platform may bring its own socket and commands; where it does not, the adapters to
        // the real service are built from the platform's base URL and from m_api.
        auto socket = m_platform.socket;
        if (!socket) {
            LineupSocketService service{m_platform.apiBaseURL};
            service.clock = m_platform.clock;
            socket = std::make_shared<LineupSocketAdapter>(service);
        }
        auto commands = m_platform.commands;
        if (!commands)
            commands = std::make_shared<LineupAPIAdapter>(LineupAPIService(m_api));
        m_lineup = std::make_unique<LineupModel>(std::move(socket), std::move(commands), *m_platform.clock);
    }
    return *m_lineup;
}

AccessModel& AppDelegate::access()
{
    if (!m_access)
        m_access = std::make_unique<AccessModel>(m_api);
    return *m_access;
}

HandoverModel& AppDelegate::handover()
{
    // Works on the model from lineup(), which this call creates if nothing has yet.
    if (!m_handover)
        m_handover = std::make_unique<HandoverModel>(std::make_shared<LineupHandover>(lineup()), *m_platform.clock);
    return *m_handover;
}

ControlPanelModel& AppDelegate::controlPanel()
{
    if (!m_controlPanel) {
        // Fetching the four models here makes them on demand, so the control panel can be asked
        // for before any of them is in use.
        LineupModel& session = lineup();
        AuthModel& signIn = auth();
        AccessModel& account = access();
        HandoverModel& phones = handover();
        m_controlPanel = std::make_unique<ControlPanelModel>(phones, session, *m_venue, *m_capture, *m_stream,
                                                             signIn, account, *m_update, *m_platform.clock);
        m_controlPanel->joinDuration = std::chrono::seconds(30);
    }
    return *m_controlPanel;
}

PanelStyle AppDelegate::panelStyle()
{
    PanelStyle style;
    style.cornerRadius = 18;
    style.fill = Theme::bgBase;
    style.edge = Theme::lineControl;
    style.edgeWidth = 1;
    style.appearance = darkAppearance();
    style.resizeDuration = 0.2;
    return style;
}

bool AppDelegate::panelMayStandOn(const ScreenInfo& screen, const std::optional<DisplayID>& venueDisplay)
{
    // With no venue display chosen the panel may stand on any screen; otherwise on any but that
    // one, to keep it off what the audience sees.
    return !venueDisplay || screen.displayID != venueDisplay;
}

QColor AppDelegate::trayInk(const std::optional<QColor>& backdrop)
{
    if (!backdrop)
        return Theme::ink;
    // Picks the ink that stands out more from the backdrop. Equal contrast and an unknown backdrop
    // both give Theme::ink.
    return contrast(Theme::inkOnInk, *backdrop) > contrast(Theme::ink, *backdrop) ? Theme::inkOnInk : Theme::ink;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // No task bar entry: the panel and the venue window are tool windows kept off the task bar.
    const auto alive = m_guard.watch();
    // The builder returns nullptr when the platform's views bring no panel.
    m_panelWindow = std::make_unique<FloatingPanelController>(
        AppConfig::panelFrameKey, panelStyle(),
        [this](const PanelContext& context) -> QWidget* {
            return m_views.panel ? m_views.panel(*this, context) : nullptr;
        },
        m_platform.screens.get(), m_platform.settings.get(), m_platform.compositing.get());
    // The content is made inside the panel's construction; the models it reads exist by now.
    controlPanel();
    // This and the callbacks below are set before show(), so the panel has them from its first
    // appearance. The venue display is read anew on each question.
    m_panelWindow->allowedScreens = [this, alive](const ScreenInfo& screen) {
        return panelMayStandOn(screen, alive ? m_venue->displayID.peek() : std::nullopt);
    };
    m_panelWindow->onCloseRequested = [this, alive] {
        if (alive)
            terminate();
    };
    m_panelWindow->onQuitRequested = m_panelWindow->onCloseRequested;
    m_panelWindow->show();

    // The first icon uses the ink for an unknown backdrop; followTrayBackdrop() swaps it once the
    // tray can tell what lies behind.
    m_statusItem = std::make_unique<StatusItemController>(BrandAsset::statusBarIcon(trayInk(std::nullopt)),
                                                          m_platform.makeTray ? m_platform.makeTray() : nullptr);
    m_statusItem->onClick = [this, alive] {
        if (alive && m_panelWindow)
            m_panelWindow->recenter();
    };
    m_statusItem->menuItems = [this, alive] { return alive ? statusMenuItems() : QList<QAction*>(); };
    followTrayBackdrop();

    // Made before bindVenueToDisplay(), which syncs the venue window at once; without a window
    // that sync does nothing.
    m_venueWindow = std::make_unique<VenueWindowController>(*m_platform.displays, [this, alive]() -> QWidget* {
        return alive && m_views.venue ? m_views.venue(*this) : nullptr;
    });

    installCallbacks();

    // A binding answers later changes but does not apply the present state. The sync calls between
    // the bindings do that, and bindVenueToDisplay() and bindPanelLevelToEvent() do it themselves.
    bindLineupToAuth();
    syncLineup();
    bindVenueToDisplay();
    bindCaptureToYou();
    bindChecksToIdle();
    syncChecks();
    bindPanelLevelToEvent();
    bindAwakeToVenue();
    syncAwake();
    bindNameCardToFeed();
    syncNameCard();
    // A start decision made before the keychain's first read saw no token; decide again once it is in.
    m_tokens.whenSettled([this, alive] {
        if (alive)
            syncLineup();
    });

    m_macWatch = spawn([this, alive](CancelToken token) -> Task<> {
        if (alive)
            co_await watchTheMac(std::move(token));
    });

    // Comes last, so a change of the sign-in state it brings about finds callbacks and bindings in
    // place.
    auth().restore();
}

void AppDelegate::installCallbacks()
{
    const auto alive = m_guard.watch();
    LineupModel& session = lineup();
    // onSignal and send join the two models both ways: raw signals from the lineup go to the
    // stream model, and what that wants to send goes back out through the lineup.
    session.onSignal = [this, alive](const QString& raw) {
        if (alive)
            m_stream->handle(raw);
    };
    m_stream->send = [this, alive](const QString& text) {
        if (alive)
            lineup().sendSignal(text);
    };
    session.onLive = [this, alive](const std::optional<QString>& id) {
        if (alive)
            m_stream->setLive(id);
    };
    // No venue display, or no delegate any more, both count as no stage.
    session.stageConnected = [this, alive] { return alive && m_venue->displayID.peek().has_value(); };
    // Captures its own copy of the power handle instead of this, so it needs no alive check.
    session.macWord = [power = m_macPower] { return power.word(); };
    session.onShowJoin = [this, alive] {
        if (alive)
            controlPanel().showJoin();
    };
    m_venue->handedOver = [this, alive] { return alive && lineup().handedOver(); };
}

// Each binding reads its fields under tracking; the first change posts one update to a later turn, which
// brings the dependants up to date and reads again. The update and the new read run in one turn, so
// nothing can change between them and one sync per update is enough.

void AppDelegate::bindLineupToAuth()
{
    // A denial matters as much as the sign-in state: it stops the lineup even though the host is
    // still signed in.
    m_bindings.push_back(std::make_unique<Binding>(
        [this] {
            (void)auth().state.get();
            (void)access().denied.get();
        },
        [this] { syncLineup(); }, Binding::Sync::Later));
}

void AppDelegate::bindVenueToDisplay()
{
    m_bindings.push_back(std::make_unique<Binding>(
        [this] {
            (void)m_venue->displayID.get();
            (void)m_venue->displayGeneration.get();
            (void)m_venue->holdsOnlyScreen.get();
        },
        [this] {
            syncVenueWindow();
            // The panel's allowed screens depend on the venue display, so it has to look again
            // whenever that changes.
            if (m_panelWindow)
                m_panelWindow->screensChanged();
            lineup().reportStage();
            // Synced a second time because a change the two calls above make to the venue's fields
            // comes before the binding reads them anew, and so would post no update.
            syncVenueWindow();
        },
        Binding::Sync::Later));
    syncVenueWindow();
}

void AppDelegate::bindCaptureToYou()
{
    m_bindings.push_back(std::make_unique<Binding>([this] { (void)lineup().youOnStage.get(); },
                                                   [this] {
                                                       // Leaving the stage stops the capture; arriving
                                                       // there starts nothing here.
                                                       if (!lineup().youOnStage.peek())
                                                           m_capture->stop();
                                                   },
                                                   Binding::Sync::Later));
}

void AppDelegate::bindChecksToIdle()
{
    m_bindings.push_back(std::make_unique<Binding>(
        [this] {
            (void)lineup().state.get();
            (void)lineup().event.get();
        },
        [this] { syncChecks(); }, Binding::Sync::Later));
}

void AppDelegate::bindPanelLevelToEvent()
{
    m_bindings.push_back(std::make_unique<Binding>([this] { (void)lineup().event.get(); },
                                                   [this] { syncPanelLevel(); }, Binding::Sync::Later));
    // An event may be on already, and the binding would not tell until it next changes.
    syncPanelLevel();
}

void AppDelegate::bindAwakeToVenue()
{
    m_bindings.push_back(std::make_unique<Binding>(
        [this] {
            (void)m_venue->displayID.get();
            (void)lineup().event.get();
        },
        [this] { syncAwake(); }, Binding::Sync::Later));
}

void AppDelegate::bindNameCardToFeed()
{
    m_bindings.push_back(std::make_unique<Binding>(
        [this] {
            (void)lineup().livePitch.get();
            (void)lineup().presenters.get();
            (void)m_stream->feed.get();
        },
        [this] { syncNameCard(); }, Binding::Sync::Later));
}

void AppDelegate::syncLineup()
{
    // The lineup runs when three things hold: signed in, not denied, and a token at hand. This is
    // called at launch, when the keychain settles and on each posted change, so start() and stop()
    // may be repeated in a state they already reached.
    const bool signedIn = std::holds_alternative<AuthModel::SignedIn>(auth().state.peek());
    const auto token = m_tokens.load();
    if (signedIn && !access().denied.peek() && token)
        lineup().start(*token);
    else
        lineup().stop();
    // A second account starts with no denial, and an answer still on its way for the first is dropped.
    if (!signedIn)
        access().reset();
    // Comes after the lineup was started or stopped, since the check asks whether it is idle.
    syncAccessCheck();
}

void AppDelegate::syncChecks()
{
    // Neither the update check nor the access check is begun while the lineup is busy. Changes of
    // its state or event bring us back here.
    if (!lineup().idle())
        return;
    // The update check also wants a live lineup; the access check below does without.
    if (lineup().state.peek() == LineupModel::State::Live) {
        spawn([this, alive = m_guard.watch()]() -> Task<> {
            if (alive)
                co_await m_update->checkIfDue();
        });
    }
    syncAccessCheck();
}

void AppDelegate::syncAccessCheck()
{
    const auto token = m_tokens.load();
    // Repeats the sign-in test because syncChecks() comes here without one.
    if (!std::holds_alternative<AuthModel::SignedIn>(auth().state.peek()) || !token || !lineup().idle())
        return;
    // The task takes its own copy of the token, as the local one is gone when this function
    // returns.
    spawn([this, alive = m_guard.watch(), bearer = *token]() -> Task<> {
        if (alive)
            co_await access().checkIfDue(bearer);
    });
}

void AppDelegate::syncAwake()
{
    m_awake->sync(m_venue->displayID.peek().has_value(), lineup().event.peek());
}

void AppDelegate::syncNameCard()
{
    const auto& pitch = lineup().livePitch.peek();
    std::optional<QString> act;
    std::optional<QString> name;
    if (pitch) {
        // The start time is part of the key, so a presenter who goes on a second time counts as a
        // new act, while a mere change to the lineup during one act keeps the key.
        act = pitch->presenterId + pitch->startedAt;
        // A live presenter who is not in the lineup leaves the name empty while the act is still
        // set.
        for (const auto& presenter : lineup().presenters.peek()) {
            if (presenter.id == pitch->presenterId) {
                name = presenter.name;
                break;
            }
        }
    }
    m_nameCard->sync(act, name, m_stream->feed.peek() == VenueStreamModel::Feed::playing);
}

void AppDelegate::syncVenueWindow()
{
    if (m_venueWindow)
        m_venueWindow->sync(m_venue->displayID.peek(), m_venue->holdsOnlyScreen.peek());
}

void AppDelegate::syncPanelLevel()
{
    // The panel is raised for as long as there is an event and lowered again when it is gone.
    const bool hasEvent = lineup().event.peek().has_value();
    if (m_panelWindow)
        m_panelWindow->setElevated(hasEvent);
    // The panel closes the hand-over when the host ends the event; an event that ends any other way (from
    // the phone, by its end time, from another computer) must not leave it drawing invitations for nothing.
    if (!hasEvent && !std::holds_alternative<HandoverModel::Closed>(handover().step.peek()))
        handover().close();
}

Task<> AppDelegate::watchTheMac(CancelToken token)
{
    const auto alive = m_guard.watch();
    // The word last seen during the current hand-over. It is empty at the start, so the first word
    // counts as a change and is reported.
    std::optional<MacWord> last;
    while (!token.isCancelled()) {
        // A cancelled sleep still makes its check once.
        co_await m_platform.clock->sleep(macWatchPeriod, token);
        // The delegate may have gone during the sleep, so this is asked before any member is read.
        if (!alive)
            co_return;
        if (lineup().handedOver()) {
            const auto word = m_macPower.word();
            if (word != last)
                lineup().reportStage();
            last = word;
        } else {
            // Forgets the word once the hand-over is over, so the next one reports afresh even if
            // nothing has changed.
            last.reset();
        }
    }
}

void AppDelegate::followTrayBackdrop()
{
    // The tray embeds and moves the icon a moment after it is shown, and tells nobody: the picture around
    // it counts once the icon has stayed in one place for a look.
    m_trayWatch = spawn([this, alive = m_guard.watch()](CancelToken token) -> Task<> {
        // Matches the icon set at launch, so a backdrop that calls for the same ink leaves the
        // icon alone.
        QColor shown = trayInk(std::nullopt);
        QRect last;
        // The number of looks is limited, after which the task ends by itself. The loop condition
        // runs after each sleep and before any member is used, which is where a delegate gone
        // meanwhile is noticed.
        for (int look = 0; look < trayLooks && alive && !token.isCancelled(); ++look) {
            const QRect place = m_statusItem->tray().geometry();
            // Two looks in a row with the same non-empty place count as settled. An icon seen at
            // A, B and B is judged at the third look; if it moves later, it is judged again at its
            // new place.
            if (!place.isEmpty() && place == last) {
                const QColor ink = trayInk(m_statusItem->tray().backdrop());
                if (ink != shown) {
                    shown = ink;
                    m_statusItem->tray().setIcon(BrandAsset::statusBarIcon(ink));
                }
            }
            last = place;
            co_await m_platform.clock->sleep(trayLookEvery, token);
        }
    });
}

QList<QAction*> AppDelegate::statusMenuItems()
{
    const auto alive = m_guard.watch();
    // The actions are made anew on each call, so Sign out appears just when someone is signed in.
    // They have no parent, which leaves their deletion to whoever takes the list.
    QList<QAction*> items;
    auto* show = new QAction(QStringLiteral("Show control panel"));
    // With this as the context object the connection ends along with the delegate, so the handlers
    // need no alive check.
    connect(show, &QAction::triggered, this, [this] { menuShowPanel(); });
    items << show;
    if (std::holds_alternative<AuthModel::SignedIn>(auth().state.peek())) {
        auto* separator = new QAction();
        separator->setSeparator(true);
        auto* signOut = new QAction(QStringLiteral("Sign out"));
        connect(signOut, &QAction::triggered, this, [this] { menuSignOut(); });
        items << separator << signOut;
    }
    auto* separator = new QAction();
    separator->setSeparator(true);
    auto* quit = new QAction(QStringLiteral("Quit Zadizo"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] { terminate(); });
    items << separator << quit;
    return items;
}

void AppDelegate::menuShowPanel()
{
    if (m_panelWindow)
        m_panelWindow->recenter();
}

void AppDelegate::menuSignOut()
{
    auth().signOut();
}

bool AppDelegate::applicationShouldHandleReopen()
{
    if (m_panelWindow)
        m_panelWindow->recenter();
    return false;
}

QMessageBox* AppDelegate::makeQuitAlert()
{
    auto* alert = new QMessageBox();
    alert->setObjectName(QStringLiteral("quitAlert"));
    alert->setIcon(QMessageBox::Question);
    alert->setText(QString::fromUtf8(quitMessage));
    alert->setInformativeText(QString::fromUtf8(quitInformation));
    alert->setTextFormat(Qt::PlainText);
    auto* end = alert->addButton(QStringLiteral("End event and quit"), QMessageBox::AcceptRole);
    // answerOf() tells the buttons apart by these object names. A name changed here and not there
    // would turn that button into a cancel.
    end->setObjectName(QStringLiteral("endEventAndQuitButton"));
    auto* justQuit = alert->addButton(QStringLiteral("Just quit"), QMessageBox::DestructiveRole);
    justQuit->setObjectName(QStringLiteral("justQuitButton"));
    auto* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter ends the event and quits, while Escape keeps the app running.
    alert->setDefaultButton(end);
    alert->setEscapeButton(cancel);
    // Above the venue window too, also when it holds the only screen and is raised above ours.
    alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowLevel(*alert, WindowLevel::Elevated);
    return alert;
}

AppDelegate::QuitAnswer AppDelegate::answerOf(const QMessageBox& alert)
{
    const QAbstractButton* clicked = alert.clickedButton();
    // An alert closed without a clicked button gives an empty name and so counts as cancel, the
    // answer that changes nothing.
    const QString name = clicked ? clicked->objectName() : QString();
    if (name == QLatin1String("endEventAndQuitButton"))
        return QuitAnswer::endEventAndQuit;
    if (name == QLatin1String("justQuitButton"))
        return QuitAnswer::justQuit;
    return QuitAnswer::cancel;
}

void AppDelegate::terminate()
{
    // While a question is open, the event is being ended or the quit is done, further requests are
    // dropped, so there is never a second alert.
    if (m_quitting != Quitting::no)
        return;
    // With the reply later, nothing is left to do here: the answer to the alert carries the quit
    // on.
    if (applicationShouldTerminate() == TerminateReply::now)
        finishTerminating();
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    // No question without an event, nor when the desktop session is closing and cannot wait for an
    // answer.
    if (m_sessionEnding || !lineup().event.peek())
        return TerminateReply::now;
    // Set before the alert appears, so another terminate() while it is open returns at once.
    m_quitting = Quitting::asking;
    m_quitAlert = makeQuitAlert();
    QMessageBox* alert = m_quitAlert;
    const auto completion = [this, alive = m_guard.watch(), alert](int) {
        const QuitAnswer answer = answerOf(*alert);
        // Deleted later and not on the spot, since this can run from within the alert's own
        // signal; the answer has been read by then.
        alert->deleteLater();
        if (!alive)
            return;
        quitAnswered(answer);
    };
    // With a panel the alert is asked through it and the answer arrives in completion. Without one
    // exec() blocks, and completion has already run when later is returned.
    if (m_panelWindow) {
        m_panelWindow->ask(alert, completion);
    } else {
        const int result = alert->exec();
        completion(result);
    }
    return TerminateReply::later;
}

void AppDelegate::quitAnswered(QuitAnswer answer)
{
    if (m_quitting != Quitting::asking)
        return; // ended meanwhile without asking
    switch (answer) {
    case QuitAnswer::justQuit:
        replyToApplicationShouldTerminate(true);
        break;
    case QuitAnswer::endEventAndQuit:
        // Keeps terminate() shut while the service is asked to end the event.
        m_quitting = Quitting::endingEvent;
        spawn([this, alive = m_guard.watch()]() -> Task<> {
            // Failures count as answers: the quit goes on whatever the service said.
            co_await lineup().endEventAndWait();
            // terminateWithoutAsking() may have finished the quit during the wait; the state is
            // then done, and the exit is not run twice.
            if (alive && m_quitting == Quitting::endingEvent)
                replyToApplicationShouldTerminate(true);
        });
        break;
    case QuitAnswer::cancel:
        replyToApplicationShouldTerminate(false);
        break;
    }
}

void AppDelegate::replyToApplicationShouldTerminate(bool quit)
{
    // A refusal puts the state back to no, so the next terminate() can ask again.
    if (quit)
        finishTerminating();
    else
        m_quitting = Quitting::no;
}

void AppDelegate::terminateWithoutAsking()
{
    // Unlike terminate(), this goes ahead while a question is open or the event is being ended;
    // just a finished quit stops it.
    if (m_quitting == Quitting::done)
        return;
    if (m_quitAlert) {
        // Its answer no longer counts.
        m_quitAlert->disconnect();
        // Hidden after the disconnect, so the closing reports nothing. Should an answer come
        // through all the same, quitAnswered() drops it, as the state is done by then.
        m_quitAlert->hide();
    }
    finishTerminating();
}

void AppDelegate::sessionEnding()
{
    // Quits nothing by itself; it makes the next applicationShouldTerminate() reply now even with
    // an event on.
    m_sessionEnding = true;
}

void AppDelegate::finishTerminating()
{
    // Set first, so a terminate() that comes back from the steps below returns at once.
    m_quitting = Quitting::done;
    applicationWillTerminate();
    // Called last, after the clean-up; a platform without an exit function stays running with the
    // quit marked as done.
    if (m_platform.exit)
        m_platform.exit();
}

void AppDelegate::applicationWillTerminate()
{
    // Lets go of what m_awake holds before the exit, whichever way the quit came about.
    m_awake->release();
}

} // namespace Zadizo
