#pragma once

#include "MenuBarShell/PanelContext.h"
#include "MenuBarShell/PanelPlacement.h"
#include "MenuBarShell/PanelStyle.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class QMessageBox;
class QPropertyAnimation;
class QSettings;
class QWidget;

namespace Zadizo {

class Compositing;
class FlyoutWindow;
class KeyablePanel;
class PanelSurfaceView;
class Screens;
class SizeTrackingHostingView;

// The application's floating panel: a frameless window above other windows that sizes itself to the view
// it hosts, remembers where the host left it, keeps to the screens its owner allows and carries a flyout.
class FloatingPanelController : public QObject
{
    Q_OBJECT

public:
    using Content = std::function<QWidget*(const PanelContext&)>;

    // Space left and right of the window buttons at the start of the title strip.
    static constexpr int windowButtonInset = 12;
    static constexpr int windowButtonGap = 8;

    // positionKey: the settings key of the remembered frame. content is called once, at once. screens,
    // settings and compositing default to the desktop's screens, the application's settings and the
    // desktop's compositing; all must outlive the controller.
    FloatingPanelController(const QString& positionKey, const PanelStyle& style, const Content& content,
                            Screens* screens = nullptr, QSettings* settings = nullptr,
                            Compositing* compositing = nullptr);
    ~FloatingPanelController() override;

    // The screens the panel may stand on; unset allows every screen.
    PanelPlacement::AllowedScreens allowedScreens;
    // When set, the close button calls it and the panel stays.
    std::function<void()> onCloseRequested;
    // When set, Ctrl+Q in the panel calls it, so quitting takes the owner's way; unset, the application quits.
    std::function<void()> onQuitRequested;

    bool elevated() const { return m_elevated; }
    // Raises the panel above everything, or lets it back to floating. Every write applies the level.
    void setElevated(bool elevated);

    void show();
    // Forgets the remembered frame and shows the panel at its default place.
    void recenter();
    // Call when the screens the panel may use change.
    void screensChanged();

    // Shows the dialog over the panel while the panel is on screen, else on its own; calls completion with
    // the result.
    void ask(QMessageBox* alert, std::function<void(int)> completion);

    // area: in the coordinates of the hosted root view. Takes the content.
    void showFlyout(const QRect& area, QWidget* content);
    void hideFlyout();

    QWidget* panel() const;
    SizeTrackingHostingView* hostingView() const { return m_hostingView; }
    FlyoutWindow* flyout() const { return m_flyout.get(); }
    bool waitingForScreen() const { return m_waitingForScreen; }
    PanelPlacement::Anchors anchors() const { return m_anchors; }
    int windowControlsWidth() const { return m_windowControlsWidth; }

private:
    QList<ScreenInfo> screens() const;
    std::optional<ScreenInfo> homeScreen() const;
    std::optional<ScreenInfo> panelScreen() const;
    bool isAllowed(const ScreenInfo& screen) const;
    bool hasAllowedScreen() const;
    QRect clamped(const QRect& rect) const;

    void place();
    void updateAnchors();
    void remember();
    void forgetSavedFrame();
    void hideForLackOfScreen();
    void ensureAllowedScreen();
    void panelDidMove();
    bool panelShouldClose();
    void resize(const QSize& size);
    void setPanelFrame(const QRect& frame);

    QString m_positionKey;
    PanelStyle m_style;
    std::unique_ptr<Screens> m_ownScreens;
    Screens* m_screens;
    std::unique_ptr<QSettings> m_ownSettings;
    QSettings* m_settings;
    std::unique_ptr<Compositing> m_ownCompositing;
    Compositing* m_compositing;
    std::unique_ptr<KeyablePanel> m_panel;
    PanelSurfaceView* m_surface = nullptr;
    SizeTrackingHostingView* m_hostingView = nullptr;
    QPointer<QPropertyAnimation> m_animation;
    std::unique_ptr<FlyoutWindow> m_flyout;
    std::shared_ptr<FlyoutProxy> m_proxy;
    QSize m_targetSize{0, 0};
    PanelPlacement::Anchors m_anchors;
    bool m_elevated = false;
    bool m_waitingForScreen = false;
    QString m_lastAllowedScreen; // by name, so an unplugged screen is never used
    QPoint m_lastPos;
    int m_windowControlsWidth = 0;
};

} // namespace Zadizo
