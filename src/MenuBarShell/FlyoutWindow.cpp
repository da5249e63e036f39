#include "MenuBarShell/FlyoutWindow.h"

#include "DesignSystem/Theme.h"
#include "MenuBarShell/PanelPlacement.h"
#include "MenuBarShell/RoundedWindowShape.h"
#include "MenuBarShell/SizeTrackingHostingView.h"
#include "Platform/Desktop/Screens.h"
#include "Platform/Desktop/WindowLevel.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Zadizo {

FlyoutWindow::FlyoutWindow(QWidget* parent, Screens& screens, Compositing& compositing)
    : m_parent(parent), m_screens(screens)
{
    // A top-level window with the panel as parent, so the desktop keeps it with the panel and above it.
    m_window = new QWidget(parent);
    prepareFloatingWindow(*m_window);
    // The keyboard stays with the panel: a window that takes focus is activated by a click in it, and the
    // panel's field would lose the caret.
    m_window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_window->setPalette(parent->palette());
    // What hangs under the panel is a card with a group's corners.
    new RoundedWindowShape(*m_window, Theme::groupRadius, compositing);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_window);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content draws its own card; around its corners the window stays clear.
    QPalette clear = m_scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    m_scroll->setPalette(clear);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    // A content's size change arrives at the content when it has a layout, else at the view holding it.
    m_viewport = m_scroll->viewport();
    m_viewport->installEventFilter(this);
}

FlyoutWindow::~FlyoutWindow()
{
    // The window belongs to the panel; when the panel goes first it takes the window with it.
    if (m_parent)
        delete m_window;
}

std::optional<QRect> FlyoutWindow::frameFor(int contentHeight) const
{
    const QList<ScreenInfo> screens = m_screens.list();
    auto screen = m_parent ? PanelPlacement::screenOf(m_parent->frameGeometry(), screens) : std::nullopt;
    if (!screen)
        screen = PanelPlacement::byName(screens, m_screens.primary());
    if (!screen)
        return std::nullopt;
    return PanelPlacement::flyoutFrame(m_area, screen->visibleFrame, contentHeight);
}

void FlyoutWindow::show(const QRect& area, QWidget* content)
{
    if (!m_parent || area.width() <= 0) {
        if (content != m_content)
            delete content;
        return;
    }
    m_area = area;
    const int natural = content ? SizeTrackingHostingView::fittingSize(*content, area.width()).height() : 0;
    const auto frame = frameFor(natural);
    if (!frame) {
        // No room under the area: a flyout left where it was would point at something else.
        if (content != m_content)
            delete content;
        hide();
        return;
    }
    setContent(content);
    m_window->setGeometry(*frame);
    if (!m_window->isVisible()) {
        setWindowLevel(*m_window, windowLevel(*m_parent));
        m_window->show();
    }
    m_window->raise();
}

void FlyoutWindow::setContent(QWidget* content)
{
    if (content == m_content)
        return;
    if (m_content) {
        m_content->removeEventFilter(this);
        m_scroll->takeWidget();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        m_scroll->setWidget(content);
        content->installEventFilter(this);
    }
}

void FlyoutWindow::hide()
{
    if (!m_window->isVisible())
        return;
    m_window->hide();
    setContent(nullptr);
}

void FlyoutWindow::followParent(const QPoint& delta)
{
    m_area.translate(delta);
    if (m_window->isVisible())
        m_window->move(m_window->pos() + delta);
}

void FlyoutWindow::refit()
{
    if (!m_content || !m_window->isVisible())
        return;
    const int natural = SizeTrackingHostingView::fittingSize(*m_content, m_area.width()).height();
    // A size of nothing leaves the frame as it is; the view that filled the flyout hides it.
    if (natural <= 0)
        return;
    if (const auto frame = frameFor(natural))
        m_window->setGeometry(*frame);
}

bool FlyoutWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_content || watched == m_viewport) && event->type() == QEvent::LayoutRequest)
        refit();
    return QObject::eventFilter(watched, event);
}

} // namespace Zadizo
