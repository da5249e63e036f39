/*
 * Runs one floating panel: builds it around the hosted content, follows the content's size, and
 * keeps its place remembered and on an allowed screen. Size reports lead to resize(), moves of the
 * window to panelDidMove(), which snaps the panel back or saves its frame, and screen changes to
 * ensureAllowedScreen(). Moves made by the code pass through the same handler as those made by the
 * user, and the anchors worked out there shape the next resize. A panel hidden for lack of a
 * screen comes back once an allowed one turns up.
 */
#include "MenuBarShell/FloatingPanelController.h"

#include "Core/MainQueue.h"
#include "MenuBarShell/FlyoutWindow.h"
#include "MenuBarShell/KeyablePanel.h"
#include "MenuBarShell/PanelSurfaceView.h"
#include "MenuBarShell/PanelWindowButton.h"
#include "MenuBarShell/RoundedWindowShape.h"
#include "MenuBarShell/SizeTrackingHostingView.h"
#include "Platform/Desktop/DesktopScreens.h"
#include "Platform/Desktop/WindowLevel.h"
#include "Platform/Desktop/X11Compositing.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QSettings>

namespace Zadizo {

FloatingPanelController::FloatingPanelController(const QString& positionKey, const PanelStyle& style,
                                                 const Content& content, Screens* screens,
                                                 QSettings* settings, Compositing* compositing)
    : m_positionKey(positionKey), m_style(style)
{
    // Each null argument is replaced by an object of the controller's own, so the plain pointers
    // are set from here on, whoever owns what they point to.
    if (!screens) {
        m_ownScreens = std::make_unique<DesktopScreens>();
        screens = m_ownScreens.get();
    }
    m_screens = screens;
    if (!settings) {
        m_ownSettings = std::make_unique<QSettings>();
        settings = m_ownSettings.get();
    }
    m_settings = settings;
    if (!compositing) {
        m_ownCompositing = std::make_unique<X11Compositing>();
        compositing = m_ownCompositing.get();
    }
    m_compositing = compositing;

    m_panel = std::make_unique<KeyablePanel>();
    prepareFloatingWindow(*m_panel);
    new RoundedWindowShape(*m_panel, style.cornerRadius, *m_compositing);
    setWindowLevel(*m_panel, WindowLevel::Floating);
    if (style.appearance)
        m_panel->setPalette(*style.appearance);

    m_surface = new PanelSurfaceView(style, m_panel.get());
    m_hostingView = new SizeTrackingHostingView();
    m_surface->setContent(m_hostingView);

    auto* close = new PanelWindowButton(PanelWindowButton::Kind::Close, m_surface);
    auto* minimize = new PanelWindowButton(PanelWindowButton::Kind::Minimize, m_surface);
    // Centres the buttons in the title strip: a strip of 28 and a diameter of 12 would give (28 -
    // 12) / 2 = 8.
    const int buttonY = (KeyablePanel::titleStripHeight - PanelWindowButton::diameter) / 2;
    close->move(windowButtonInset, buttonY);
    minimize->move(windowButtonInset + PanelWindowButton::diameter + windowButtonGap, buttonY);
    // Worked out before the content is made, because the context hands it over. With a diameter d,
    // minimize starts at 12 + d + 8, and its own width is added to that.
    m_windowControlsWidth = minimize->x() + minimize->width();
    connect(close, &QAbstractButton::clicked, m_panel.get(), &QWidget::close);
    connect(minimize, &QAbstractButton::clicked, m_panel.get(), &QWidget::showMinimized);

    // The content is built before the controller is ready, so its flyout action holds a proxy,
    // which gets its controller further down.
    m_proxy = std::make_shared<FlyoutProxy>();
    PanelContext context;
    context.panelWindowControlsWidth = m_windowControlsWidth;
    context.panelFlyout = PanelFlyoutAction(m_proxy);
    m_hostingView->setRootView(content(context));
    // The buttons lie over the content's title strip, which leaves their room free.
    close->raise();
    minimize->raise();

    m_panel->shouldClose = [this] { return panelShouldClose(); };
    m_panel->moved = [this] { panelDidMove(); };
    m_panel->minimized = [this] { hideFlyout(); };
    m_panel->quitRequested = [this] {
        if (onQuitRequested)
            onQuitRequested();
        else
            QCoreApplication::quit();
    };
    m_proxy->controller = this;

    m_hostingView->onSizeChange = [this](QSize size) { resize(size); };
    // The first size is taken by hand. The panel is still hidden and the previous size empty, so
    // nothing is animated.
    resize(m_hostingView->fittingSize());
    // The starting point for the distances that panelDidMove() hands to the flyout.
    m_lastPos = m_panel->pos();

    // The posted check may run after the controller is gone. The connection's context object does
    // not cover that, so the QPointer does.
    QPointer<FloatingPanelController> self(this);
    connect(m_screens, &Screens::changed, this, [self] {
        MainQueue::post([self] {
            if (self)
                self->ensureAllowedScreen();
        });
    });
}

FloatingPanelController::~FloatingPanelController()
{
    // The animation is a child of this object and would outlive the members its handler uses, so
    // it is stopped first. The flyout was made with a pointer to the panel and goes before it.
    if (m_animation)
        m_animation->stop();
    m_flyout.reset();
    m_panel.reset();
}

QWidget* FloatingPanelController::panel() const
{
    return m_panel.get();
}

QList<ScreenInfo> FloatingPanelController::screens() const
{
    return m_screens->list();
}

bool FloatingPanelController::isAllowed(const ScreenInfo& screen) const
{
    return PanelPlacement::isAllowed(allowedScreens, screen);
}

bool FloatingPanelController::hasAllowedScreen() const
{
    return PanelPlacement::hasAllowedScreen(screens(), allowedScreens);
}

std::optional<ScreenInfo> FloatingPanelController::homeScreen() const
{
    return PanelPlacement::homeScreen(screens(), m_screens->primary(), allowedScreens);
}

std::optional<ScreenInfo> FloatingPanelController::panelScreen() const
{
    return PanelPlacement::screenOf(m_panel->geometry(), screens());
}

QRect FloatingPanelController::clamped(const QRect& rect) const
{
    return PanelPlacement::clamped(rect, screens(), m_screens->primary(), allowedScreens);
}

void FloatingPanelController::setElevated(bool elevated)
{
    m_elevated = elevated;
    setWindowLevel(*m_panel, elevated ? WindowLevel::Elevated : WindowLevel::Floating);
}

// The surface does not follow the panel's size by itself, so both are set together; the animated
// path in resize() does its part in valueChanged.
void FloatingPanelController::setPanelFrame(const QRect& frame)
{
    m_panel->setGeometry(frame);
    m_surface->setGeometry(0, 0, frame.width(), frame.height());
}

void FloatingPanelController::place()
{
    const QRect frame = m_panel->geometry();
    const auto saved =
        PanelPlacement::savedFrame(m_settings->value(m_positionKey), frame.size(), screens(), allowedScreens);
    // Only the corner of the saved frame is used, as the size belongs to the content. With neither
    // a saved frame nor a home screen the panel stays where it is.
    if (saved) {
        m_panel->move(clamped(*saved).topLeft());
    } else if (const auto home = homeScreen()) {
        m_panel->move(PanelPlacement::defaultPlace(frame.width(), home->visibleFrame));
    }
    // Needed besides the call in panelDidMove(): Qt sends no move event when the place is
    // unchanged, and holds it back while the panel is hidden.
    updateAnchors();
}

void FloatingPanelController::updateAnchors()
{
    // A panel that is on no screen is measured against the home screen; without one the former
    // anchors stay.
    auto screen = panelScreen();
    if (!screen)
        screen = homeScreen();
    if (!screen)
        return;
    m_anchors = PanelPlacement::anchors(m_panel->geometry(), screen->frame);
    m_surface->setAnchorTop(m_anchors.top);
}

void FloatingPanelController::remember()
{
    m_settings->setValue(m_positionKey, PanelPlacement::savedValue(m_panel->geometry()));
}

void FloatingPanelController::forgetSavedFrame()
{
    m_settings->remove(m_positionKey);
}

void FloatingPanelController::panelDidMove()
{
    const QPoint pos = m_panel->pos();
    // The flyout gets the distance, not the place: a panel going from (100, 50) to (130, 45) hands
    // it (30, -5).
    if (m_flyout && pos != m_lastPos)
        m_flyout->followParent(pos - m_lastPos);
    // Stored before any snap, because the move below leads back into this method. With the old
    // value the flyout would be shifted by the first distance twice.
    m_lastPos = pos;

    const auto screen = panelScreen();
    if (screen && isAllowed(*screen)) {
        // The screen to go back to when the panel is dragged onto one that is not allowed. Until a
        // name is recorded nothing is snapped.
        m_lastAllowedScreen = screen->name;
    } else if (!m_lastAllowedScreen.isEmpty()) {
        auto target = PanelPlacement::byName(screens(), m_lastAllowedScreen);
        if (!target) {
            // That screen was unplugged since: the home screen takes its place, if any screen is allowed.
            m_lastAllowedScreen.clear();
            if (hasAllowedScreen())
                target = homeScreen();
        }
        if (target) {
            const QPoint snapped =
                PanelPlacement::clamped(m_panel->geometry(), target->visibleFrame).topLeft();
            // When the panel already stands at the snapped place no further move would follow, so
            // the frame is recorded right here.
            if (snapped != pos) {
                m_panel->move(snapped); // moves again, which records the snapped frame
                return;
            }
        }
    }
    updateAnchors();
    remember();
}

bool FloatingPanelController::panelShouldClose()
{
    // Hidden in both cases, also when the owner takes over and the panel's window is not closed.
    hideFlyout();
    if (onCloseRequested) {
        onCloseRequested();
        return false;
    }
    return true;
}

void FloatingPanelController::hideForLackOfScreen()
{
    // Tells ensureAllowedScreen() that the panel was hidden for want of a screen and may come back
    // by itself. A panel hidden without this flag stays hidden.
    m_waitingForScreen = true;
    hideFlyout();
    m_panel->hide();
}

void FloatingPanelController::show()
{
    if (!hasAllowedScreen()) {
        hideForLackOfScreen();
        return;
    }
    m_waitingForScreen = false;
    if (m_panel->isMinimized())
        m_panel->showNormal();
    // Only a hidden panel is placed; one already on screen keeps its position and is just raised.
    if (!m_panel->isVisible())
        place();
    m_panel->show();
    m_panel->raise();
}

void FloatingPanelController::recenter()
{
    if (allowedScreens && !hasAllowedScreen()) {
        m_waitingForScreen = true;
        return;
    }
    // Forgotten first, or place() would return to the saved frame. place() is called here because
    // show() leaves a visible panel where it is.
    forgetSavedFrame();
    place();
    show();
}

void FloatingPanelController::screensChanged()
{
    ensureAllowedScreen();
}

void FloatingPanelController::ensureAllowedScreen()
{
    if (m_waitingForScreen) {
        if (hasAllowedScreen())
            show();
        return;
    }
    if (!m_panel->isVisible())
        return;
    if (!hasAllowedScreen()) {
        hideForLackOfScreen();
        return;
    }
    const auto screen = panelScreen();
    // The saved frame goes first, so that place() falls back to the default place on the home
    // screen.
    if (screen && !isAllowed(*screen)) {
        forgetSavedFrame();
        place();
        return;
    }
    // Also a panel left where no screen is any more, such as on an unplugged one, comes back to the home
    // screen.
    m_panel->move(clamped(m_panel->geometry()).topLeft());
}

void FloatingPanelController::resize(const QSize& size)
{
    // Compared with the size being aimed at, not the present one, so a repeated report during an
    // animation does not start it again.
    if (size.width() <= 0 || size.height() <= 0 || size == m_targetSize)
        return;
    const QSize previous = m_targetSize;
    m_targetSize = size;
    // Starts from the present geometry, which may be a step of a running animation, so a new size
    // carries on from what is seen.
    const QRect target = clamped(PanelPlacement::resized(m_panel->geometry(), size, m_anchors));
    // The content gets its final size at once, while the surface around it may still be growing.
    m_surface->setContentSize(size);
    if (m_animation)
        m_animation->stop();
    const bool animate = m_panel->isVisible() && !previous.isEmpty() && m_style.resizeDuration > 0;
    if (!animate) {
        setPanelFrame(target);
        return;
    }
    auto* animation = new QPropertyAnimation(m_panel.get(), "geometry", this);
    // The style gives seconds and Qt takes milliseconds: 0.25 becomes 250.
    animation->setDuration(static_cast<int>(m_style.resizeDuration * 1000));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(m_panel->geometry());
    animation->setEndValue(target);
    // The animation itself sets the panel's geometry, so only the surface is left to follow.
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const QRect frame = value.toRect();
        m_surface->setGeometry(0, 0, frame.width(), frame.height());
    });
    // The animation deletes itself when it stops, and the QPointer then turns null.
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FloatingPanelController::ask(QMessageBox* alert, std::function<void(int)> completion)
{
    // The two paths differ in time: open() returns at once and completion follows later, while
    // exec() blocks and completion runs before ask() returns. Callers must cope with both.
    if (m_panel->isVisible() && !m_panel->isMinimized()) {
        // The flags are passed again because setParent() with a parent alone clears them, and the
        // alert would turn into a child widget inside the panel.
        alert->setParent(m_panel.get(), alert->windowFlags());
        alert->setWindowModality(Qt::WindowModal);
        connect(alert, &QDialog::finished, this, [completion](int result) {
            if (completion)
                completion(result);
        });
        alert->open();
        return;
    }
    const int result = alert->exec();
    if (completion)
        completion(result);
}

void FloatingPanelController::showFlyout(const QRect& area, QWidget* content)
{
    if (!m_flyout)
        m_flyout = std::make_unique<FlyoutWindow>(m_panel.get(), *m_screens, *m_compositing);
    // The corner is mapped to the desktop and the size kept: with the hosting view at (300, 200),
    // an area at (10, 20) of 80x24 becomes one at (310, 220) of 80x24.
    const QRect onScreen(m_hostingView->mapToGlobal(area.topLeft()), area.size());
    m_flyout->show(onScreen, content);
}

void FloatingPanelController::hideFlyout()
{
    // Does nothing before the first showFlyout(); after that the window is hidden, not destroyed,
    // and used again.
    if (m_flyout)
        m_flyout->hide();
}

} // namespace Zadizo
