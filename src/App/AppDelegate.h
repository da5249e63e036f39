#pragma once

#include "Core/Binding.h"
#include "Core/Clock.h"
#include "Core/Displays.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/UrlOpener.h"
#include "Platform/Desktop/Compositing.h"
#include "Features/Venue/CaptureBackend.h"
#include "Features/Venue/VenuePage.h"
#include "Features/Venue/X11CaptureBackend.h"
#include "MenuBarShell/PanelContext.h"
#include "MenuBarShell/PanelStyle.h"
#include "Platform/Desktop/Screens.h"
#include "Platform/Desktop/TrayIcon.h"
#include "Platform/System/Inhibitors.h"
#include "Platform/System/PowerSource.h"
#include "Platform/System/SecretStore.h"
#include "Services/APIClient.h"
#include "Services/MacPower.h"
#include "Services/TokenStore.h"

#include <QColor>
#include <QList>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QWidget;

namespace Zadizo {

class AccessModel;
class AppDelegate;
class AuthModel;
class ControlPanelModel;
class FloatingPanelController;
class HandoverModel;
class LineupCommands;
class LineupModel;
class LineupSocket;
class MyScreenCapture;
class NameCardModel;
class StatusItemController;
class UpdateModel;
class VenueAwake;
class VenueModel;
class VenueStreamModel;
class VenueWindowController;

// What the desktop gives the application: the system's services behind our own interfaces, made once and
// owned by the delegate for the life of the process. desktop() makes the Linux ones; tests give fakes.
struct AppPlatform
{
    QUrl apiBaseURL;
    Clock* clock = &Clock::system();
    std::shared_ptr<SecretStore> secrets;
    // The one power source: the heartbeat's word, the keep-awake's lid hold, the hand-over's battery note.
    std::shared_ptr<PowerSource> power;
    std::unique_ptr<UrlOpener> opener;
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<Displays> displays;
    std::unique_ptr<Inhibitors> inhibitors;
    std::unique_ptr<Screens> screens;
    // Whether a compositing manager runs: without one the panel is cut to its rounded outline.
    std::unique_ptr<Compositing> compositing;
    std::unique_ptr<QSettings> settings;
    std::function<std::unique_ptr<TrayIcon>()> makeTray;
    // Given what a capture on X must know of the application.
    std::function<std::unique_ptr<CaptureBackend>(X11CaptureBackend::Desktop)> makeCapture;
    VenuePageFactory pages;
    // The session's socket and commands; unset, the service's at apiBaseURL.
    std::shared_ptr<LineupSocket> socket;
    std::shared_ptr<LineupCommands> commands;
    // Ends the process once quitting has been decided.
    std::function<void()> exit;

    static AppPlatform desktop();
};

// The two windows' content, made by the delegate when it makes the windows.
struct AppViews
{
    // The control panel's root, given the panel's context.
    std::function<QWidget*(AppDelegate&, const PanelContext&)> panel;
    // The venue window's root, once for each window made.
    std::function<QWidget*(AppDelegate&)> venue;

    static AppViews standard();
};

// Owns every model for the life of the process, makes the panel, the tray icon and the venue window,
// connects the models by callbacks and bindings, watches the power while a phone holds the controls, and
// asks before quitting during an event. Main thread only.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    enum class QuitAnswer { endEventAndQuit, justQuit, cancel };
    enum class TerminateReply { now, later };

    static constexpr char quitMessage[] = "Quit Zadizo: end the event too?";
    static constexpr char quitInformation[] =
        "End event and quit closes every presenter link and the join code. Just quit leaves the event running: "
        "presenters see \u201chang tight\u201d, and it carries on when you're back within 30 minutes.";
    static constexpr auto macWatchPeriod = std::chrono::seconds(5);
    // How often, and how many times after the start, the tray is looked at for its colour.
    static constexpr auto trayLookEvery = std::chrono::milliseconds(250);
    static constexpr int trayLooks = 40;

    AppDelegate(AppPlatform platform, AppViews views);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch: the panel, the tray icon, the venue window, the callbacks, the bindings, the power watch
    // and the session's restore, in that order. Once.
    void applicationDidFinishLaunching();
    // Every way to quit comes here: the tray menu, Ctrl+Q and the close button of the panel. During an event
    // it asks first; a request while one is being answered does nothing.
    void terminate();
    TerminateReply applicationShouldTerminate();
    void replyToApplicationShouldTerminate(bool quit);
    void applicationWillTerminate();
    // Quits without asking and leaves a running event running: the process was told to end (SIGTERM), or the
    // desktop session ends, where nobody can answer a question.
    void terminateWithoutAsking();
    // The desktop session is ending: a quit from here on asks nothing.
    void sessionEnding();
    // A second start of the program: the panel comes back to its default place.
    bool applicationShouldHandleReopen();

    QList<QAction*> statusMenuItems();
    void menuShowPanel();
    void menuSignOut();

    // The panel may stand on a screen unless it carries the venue. A screen whose display is unknown is
    // allowed: it cannot be the venue's.
    static bool panelMayStandOn(const ScreenInfo& screen, const std::optional<DisplayID>& venueDisplay);
    // The tray icon's colour against what the tray shows around it: light unless dark reads better.
    static QColor trayInk(const std::optional<QColor>& backdrop);
    static PanelStyle panelStyle();
    static QMessageBox* makeQuitAlert();
    // Read from the button clicked, not from the dialog's result.
    static QuitAnswer answerOf(const QMessageBox& alert);

    // The models, for the windows' content. The lazy ones are made on first use.
    Clock& clock() const { return *m_platform.clock; }
    const TokenStore& tokens() const { return m_tokens; }
    const MacPower& macPower() const { return m_macPower; }
    UrlOpener& opener() const { return *m_platform.opener; }
    Displays& displays() const { return *m_platform.displays; }
    AuthModel& auth();
    LineupModel& lineup();
    VenueModel& venue() { return *m_venue; }
    VenueAwake& awake() { return *m_awake; }
    MyScreenCapture& capture() { return *m_capture; }
    UpdateModel& update() { return *m_update; }
    AccessModel& access();
    VenueStreamModel& stream() { return *m_stream; }
    NameCardModel& nameCard() { return *m_nameCard; }
    HandoverModel& handover();
    ControlPanelModel& controlPanel();
    StatusItemController* statusItem() const { return m_statusItem.get(); }
    FloatingPanelController* panelWindow() const { return m_panelWindow.get(); }
    VenueWindowController* venueWindow() const { return m_venueWindow.get(); }
    // The quit alert while it is shown.
    QMessageBox* quitAlert() const { return m_quitAlert; }

private:
    enum class Quitting { no, asking, endingEvent, done };

    void installCallbacks();
    void bindLineupToAuth();
    void bindVenueToDisplay();
    void bindCaptureToYou();
    void bindChecksToIdle();
    void bindPanelLevelToEvent();
    void bindAwakeToVenue();
    void bindNameCardToFeed();
    void syncLineup();
    void syncChecks();
    void syncAccessCheck();
    void syncAwake();
    void syncNameCard();
    void syncVenueWindow();
    void syncPanelLevel();
    Task<> watchTheMac(CancelToken token);
    void followTrayBackdrop();
    void quitAnswered(QuitAnswer answer);
    void finishTerminating();

    AppPlatform m_platform;
    AppViews m_views;
    MacPower m_macPower;
    std::unique_ptr<CaptureBackend> m_captureBackend;

    TokenStore m_tokens;
    APIClient m_api;
    std::unique_ptr<AuthModel> m_auth;
    std::unique_ptr<LineupModel> m_lineup;
    std::unique_ptr<VenueModel> m_venue;
    std::unique_ptr<VenueAwake> m_awake;
    std::unique_ptr<MyScreenCapture> m_capture;
    std::unique_ptr<UpdateModel> m_update;
    std::unique_ptr<AccessModel> m_access;
    std::unique_ptr<VenueStreamModel> m_stream;
    std::unique_ptr<NameCardModel> m_nameCard;
    std::unique_ptr<HandoverModel> m_handover;
    std::unique_ptr<ControlPanelModel> m_controlPanel;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<FloatingPanelController> m_panelWindow;
    std::unique_ptr<VenueWindowController> m_venueWindow;

    std::vector<std::unique_ptr<Binding>> m_bindings;
    TaskHandle m_macWatch;
    TaskHandle m_trayWatch;
    Quitting m_quitting = Quitting::no;
    bool m_sessionEnding = false;
    QPointer<QMessageBox> m_quitAlert;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
