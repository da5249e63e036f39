/*
 * Wraps Qt's tray icon and turns its activations into the clicked signal, with a button and the
 * keyboard modifiers. The icon's geometry drives the rest: popUp places a menu beside it, and
 * backdrop grabs the pixels around it and has backdropOf count their colours. While the tray gives
 * no place for the icon, the menu opens at the pointer and there is no backdrop.
 */
#include "Platform/Desktop/TraySystemIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

namespace Zadizo {

namespace {

std::optional<TrayClick> clickOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayClick::Primary;
    case QSystemTrayIcon::Context:
        return TrayClick::Secondary;
    case QSystemTrayIcon::MiddleClick:
        return TrayClick::Middle;
    case QSystemTrayIcon::DoubleClick:
        return TrayClick::Double;
    // An empty result makes the caller emit no click at all.
    case QSystemTrayIcon::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

TraySystemIcon::TraySystemIcon(QObject* parent) : TrayIcon(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The activation carries no modifiers. An XEmbed icon is clicked through a mouse event of ours, whose
        // modifiers Qt keeps; a StatusNotifierItem is clicked over D-Bus, so the keyboard is asked as well.
        if (const auto click = clickOf(reason))
            Q_EMIT clicked(*click,
                           QGuiApplication::keyboardModifiers() | QGuiApplication::queryKeyboardModifiers());
    });
}

void TraySystemIcon::setIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
}

void TraySystemIcon::show()
{
    m_icon.show();
}

QRect TraySystemIcon::geometry() const
{
    return m_icon.geometry();
}

void TraySystemIcon::popUp(QMenu* menu)
{
    const QRect icon = geometry();
    if (icon.isEmpty()) {
        menu->popup(QCursor::pos());
        return;
    }
    // Below the icon when the tray is in the upper half of its screen, above it otherwise.
    const QScreen* screen = QGuiApplication::screenAt(icon.center());
    // An icon on a screen 1080 high, at y 0 and 24 high, has its centre at 11, less than 539, so
    // the menu opens at y 24.
    const bool below = !screen || icon.center().y() < screen->geometry().center().y();
    const QSize size = menu->sizeHint();
    menu->popup(below ? QPoint(icon.x(), icon.y() + icon.height())
                      : QPoint(icon.x(), icon.y() - size.height()));
}

std::optional<QColor> TraySystemIcon::backdrop() const
{
    const QRect icon = geometry();
    QScreen* screen = icon.isEmpty() ? nullptr : QGuiApplication::screenAt(icon.center());
    if (!screen)
        return std::nullopt;
    // The margin is cut at the screen's edge: an icon of 24x24 at 100,0 gives 28x26 at 98,0.
    const QRect around = icon.adjusted(-2, -2, 2, 2).intersected(screen->geometry());
    // The grab counts from the screen's own corner, the icon's place from the desktop's.
    const QPoint origin = around.topLeft() - screen->geometry().topLeft();
    const QImage picture =
        screen->grabWindow(0, origin.x(), origin.y(), around.width(), around.height()).toImage();
    // With another size, the icon's rectangle would not match the picture's pixels.
    if (picture.size() != around.size())
        return std::nullopt;
    return backdropOf(picture, icon.translated(-around.topLeft()));
}

std::optional<QColor> TraySystemIcon::backdropOf(const QImage& picture, const QRect& icon)
{
    const QRect inner = icon.adjusted(1, 1, -1, -1);
    // Alpha is forced to opaque in the keys, so pixels that differ only in alpha count as one
    // colour.
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!inner.contains(x, y))
                ++counts[picture.pixel(x, y) | 0xff000000u];
    if (counts.isEmpty())
        return std::nullopt;
    auto commonest = counts.constBegin();
    // On a tie the colour met first stays, and a hash has no fixed order.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > commonest.value())
            commonest = it;
    return QColor::fromRgb(commonest.key());
}

} // namespace Zadizo
