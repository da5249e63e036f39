/*
 * Holds two pills side by side and shows one of them: a button with a menu while a screen is
 * connected, a fixed label otherwise. A state passed to render picks the pill and refills the
 * menu, and the menu's entries go through VenueActions to the model. The pill does not change its
 * own look on a click; it waits for the next render with a changed venue state.
 */
#include "Features/ControlPanel/VenueStatusPill.h"

#include "DesignSystem/PlainMenuText.h"
#include "DesignSystem/PlainToolTip.h"
#include "DesignSystem/StatusDot.h"
#include "DesignSystem/StyledButton.h"
#include "DesignSystem/Symbols.h"
#include "Features/ControlPanel/VenueActions.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

namespace Zadizo {

namespace {

// A dot and a one-line text, as the pill's label.
QWidget* pillLabel(bool on, QLabel* text)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new StatusDot(on), 0, Qt::AlignVCenter);
    // A screen's name is shown letter for letter; by default QLabel would take text that looks
    // like markup for rich text.
    text->setTextFormat(Qt::PlainText);
    line->addWidget(text, 0, Qt::AlignVCenter);
    return content;
}

QIcon checkmark(const QColor& color)
{
    // The pixmap is sized in device pixels but drawn in 16 by 16 logical ones: at a ratio of 2 it
    // holds 32 by 32 pixels, so the mark stays sharp. Its pixels start out undefined, hence the
    // transparent fill before drawing.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::draw(painter, QRectF(0, 0, 16, 16), u"checkmark", 13, color);
    return QIcon(pixmap);
}

} // namespace

VenueStatusPill::VenueStatusPill(ControlPanelModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_name(new QLabel)
{
    setObjectName(QStringLiteral("VenueStatusPill"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_menuPill = new StyledButton(ButtonStyles::statusPill, pillLabel(true, m_name), this);
    m_menuPill->setObjectName(QStringLiteral("venueMenuPill"));
    PlainToolTip::set(m_menuPill, QStringLiteral("The venue screen. Click to switch screens or disconnect"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("venueMenu"));
    // popup returns at once, unlike exec, so the panel can go on rendering while the menu is open.
    connect(m_menuPill, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_menuPill->mapToGlobal(QPoint(0, m_menuPill->height()))); });

    // The pill's resting look, and nothing that reacts to the pointer.
    m_staticPill = new StyledButton(ButtonStyles::statusPill,
                                    pillLabel(false, new QLabel(QStringLiteral("No venue screen"))), this);
    m_staticPill->setObjectName(QStringLiteral("StatusPillStatic"));
    m_staticPill->setAttribute(Qt::WA_TransparentForMouseEvents);

    layout->addWidget(m_menuPill);
    layout->addWidget(m_staticPill);
}

void VenueStatusPill::render(const PanelState& state)
{
    // An unchanged venue state stops here, which keeps an open menu from being cleared and
    // refilled under the pointer. m_shown starts empty, so the first render gets past this and
    // hides one of the two pills.
    if (m_shown == state.venue)
        return;
    m_shown = state.venue;
    const auto& venue = state.venue.value();
    std::optional<VenueScreen> connected;
    if (const auto* one = std::get_if<VenueState::Connected>(&venue)) {
        connected = one->screen;
        fillMenu({one->screen}, one->screen);
    } else if (const auto* several = std::get_if<VenueState::Several>(&venue)) {
        connected = several->connected;
        fillMenu(several->screens, several->connected);
    }
    if (connected)
        m_name->setText(connected->name);
    m_menuPill->setVisible(connected.has_value());
    m_staticPill->setVisible(!connected);
}

// With a single screen there is nothing to switch to and the menu holds "Disconnect" alone. With
// two it holds both names, a separator and "Disconnect", and the connected screen carries the
// check mark.
void VenueStatusPill::fillMenu(const QList<VenueScreen>& screens, const VenueScreen& connected)
{
    m_menu->clear();
    if (screens.size() >= 2) {
        const QIcon check = checkmark(m_menu->palette().color(QPalette::WindowText));
        for (const VenueScreen& screen : screens) {
            QAction* entry = m_menu->addAction(plainMenuText(screen.name));
            if (screen == connected)
                entry->setIcon(check);
            // The screen is captured by value, since the list it comes from may be gone by the
            // time the entry is chosen.
            connect(entry, &QAction::triggered, this,
                    [this, screen] { VenueActions::connect(m_model, screen); });
        }
        m_menu->addSeparator();
    }
    QAction* disconnect = m_menu->addAction(QStringLiteral("Disconnect"));
    connect(disconnect, &QAction::triggered, this, [this] { VenueActions::disconnect(m_model); });
}

} // namespace Zadizo
