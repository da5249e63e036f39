/*
 * Keeps a black window over one chosen display and takes it away again. Each sync looks the
 * display up afresh and ends in one of two states: the window placed and painted there, or no
 * window. The window is built on demand around what the content factory returns, so the factory
 * runs again after a drop, while widgets marked as kept are detached before the window is
 * destroyed.
 */
#include "Features/Venue/VenueWindowController.h"

#include "Features/Venue/VenueDisplaySafety.h"
#include "Platform/Desktop/WindowLevel.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace Zadizo {

namespace {

const char* const keptProperty = "zadizoKeptAcrossVenueDrops";

} // namespace

VenueWindowController::VenueWindowController(Displays& displays, std::function<QWidget*()> makeContent)
    : m_displays(displays), m_makeContent(std::move(makeContent))
{
}

VenueWindowController::~VenueWindowController()
{
    drop();
}

QWidget* VenueWindowController::window() const
{
    return m_window.get();
}

void VenueWindowController::keepAcrossDrops(QWidget& widget)
{
    // The mark sits on the widget itself, so drop() finds kept widgets without a list that could
    // go stale.
    widget.setProperty(keptProperty, true);
}

void VenueWindowController::sync(std::optional<DisplayID> id, bool alone)
{
    if (!id)
        return drop();
    const QList<DisplayScreen> screens = m_displays.screens();
    const auto screen =
        std::find_if(screens.begin(), screens.end(), [&](const DisplayScreen& s) { return s.id == id; });
    // Asked on each call, so a window already up is dropped too once its display stops qualifying.
    if (screen == screens.end() || !VenueDisplaySafety::isSafe(m_displays, *id))
        return drop();

    if (!m_window)
        create();
    setWindowLevel(*m_window, alone ? WindowLevel::Elevated : WindowLevel::Floating);
    m_window->setGeometry(screen->frame);
    m_window->show();
    m_window->raise();
    m_window->repaint();

    if (alone) {
        const QList<OnlineDisplay> online = m_displays.online();
        const auto display =
            std::find_if(online.begin(), online.end(), [&](const OnlineDisplay& d) { return d.id == *id; });
        // The frame stands in when the display is not listed. A size of 1920x1080 gives the point
        // (1919, 1079), the last pixel inside.
        const QSize size = display != online.end() ? display->bounds.size() : screen->frame.size();
        m_displays.moveCursor(*id, QPoint(size.width() - 1, size.height() - 1));
    }
}

void VenueWindowController::create()
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("venueWindow"));
    prepareCoverWindow(*m_window);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (QWidget* content = m_makeContent ? m_makeContent() : nullptr)
        layout->addWidget(content);
}

void VenueWindowController::drop()
{
    if (!m_window)
        return;
    // Parents come before their children in the list; a kept widget inside a kept one goes with it.
    const QList<QWidget*> descendants = m_window->findChildren<QWidget*>();
    for (QWidget* widget : descendants) {
        // The ancestor test is made per widget because an earlier round may have detached the
        // widget's kept parent.
        if (widget->property(keptProperty).toBool() && m_window->isAncestorOf(widget)) {
            widget->hide();
            widget->setParent(nullptr);
        }
    }
    m_window->hide();
    m_window.reset();
}

} // namespace Zadizo
