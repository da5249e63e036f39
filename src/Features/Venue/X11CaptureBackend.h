#pragma once

#include "CaptureBackend.h"
#include "Core/Displays.h"
#include "Platform/Desktop/CapturePickerDialog.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace Zadizo {

// The capture backend of an X11 desktop: our own picker dialog, and X11CaptureStream for one window or one
// display. What it needs to know of the rest of the application comes through Desktop.
class X11CaptureBackend final : public QObject, public CaptureBackend
{
    Q_OBJECT

public:
    struct Desktop
    {
        // The displays, by the names the host knows them; the desktop's own list when none is given.
        Displays* displays = nullptr;
        // The venue display: never offered, as capturing it would feed the venue back into itself.
        std::function<std::optional<DisplayID>()> venueDisplay = [] { return std::nullopt; };
        // Our windows that a display capture must not show (X cannot leave them out): painted black.
        std::function<QList<QRect>()> ownWindowRects = [] { return QList<QRect>(); };
    };

    explicit X11CaptureBackend(QObject* parent = nullptr);
    explicit X11CaptureBackend(Desktop desktop, QObject* parent = nullptr);
    ~X11CaptureBackend() override;

    void setPickerConfiguration(PickerConfiguration configuration) override;
    void addPickerObserver(PickerObserver observer) override;
    void presentPicker() override;
    Result<std::shared_ptr<CaptureStream>, QString>
    makeStream(const CaptureContent& content, const CaptureConfiguration& configuration) override;

    // The picker while it is shown.
    CapturePickerDialog* picker() const { return m_picker; }

    // A window's frame in X pixels, for ownWindowRects.
    static QRect nativeFrame(const QWidget& window);

private:
    void answer(CapturePickerDialog& dialog, const QList<CaptureWindowInfo>& windows);

    std::unique_ptr<Displays> m_ownDisplays;
    Desktop m_desktop;
    PickerConfiguration m_configuration;
    std::vector<PickerObserver> m_observers;
    QPointer<CapturePickerDialog> m_picker;
};

} // namespace Zadizo
