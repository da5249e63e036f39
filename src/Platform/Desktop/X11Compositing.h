#pragma once

#include "Platform/Desktop/Compositing.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

namespace Zadizo {

// On X a compositing manager owns the _NET_WM_CM_Sn selection of the screen it composites, and XFixes tells
// of every change of that selection's owner. Other platforms always composite (Wayland) or show no windows
// (offscreen), so there it reads active.
class X11Compositing final : public Compositing, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11Compositing(QObject* parent = nullptr);
    ~X11Compositing() override;

    bool active() const override { return m_active; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_active = true;
    std::uint32_t m_selection = 0;
    std::uint8_t m_notifyEvent = 0;
    bool m_filtering = false;
};

} // namespace Zadizo
