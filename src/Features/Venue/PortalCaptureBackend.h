#pragma once

#include "CaptureBackend.h"
#include "Core/LifetimeGuard.h"
#include "Platform/System/PortalScreenCast.h"

#include <QDBusConnection>
#include <QObject>

#include <vector>

namespace Zadizo {

// The capture backend of a Wayland session: the desktop portal's own dialog is the picker, and the picked
// display or window arrives as a PipeWire stream. The portal cannot leave displays or windows out, so
// the venue display and our own windows are offered like any other.
class PortalCaptureBackend final : public QObject, public CaptureBackend
{
    Q_OBJECT

public:
    PortalCaptureBackend(PortalScreenCast::Capabilities capabilities, QDBusConnection bus,
                         QObject* parent = nullptr);

    void setPickerConfiguration(PickerConfiguration configuration) override;
    void addPickerObserver(PickerObserver observer) override;
    // While the portal's dialog is up, presenting again changes nothing.
    void presentPicker() override;
    Result<std::shared_ptr<CaptureStream>, QString>
    makeStream(const CaptureContent& content, const CaptureConfiguration& configuration) override;

    // The portal's picker is up.
    bool picking() const { return m_picking; }

private:
    void answer(const PortalScreenCast::Outcome& outcome);

    PortalScreenCast::Capabilities m_capabilities;
    QDBusConnection m_bus;
    PickerConfiguration m_configuration;
    std::vector<PickerObserver> m_observers;
    bool m_picking = false;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
