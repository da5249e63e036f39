#pragma once

#include "Core/Result.h"
#include "Core/Task.h"

#include <QFlags>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <any>
#include <functional>
#include <memory>

namespace Zadizo {

// What the host picked: one window or one display, as the backend that offered it knows it.
struct CaptureContent
{
    QSizeF size;                 // in device-independent pixels
    qreal pointPixelScale = 1.0; // device pixels per device-independent pixel
    std::any source;             // the backend's own handle on what was picked
};

// How a stream captures: at the content's full pixel size, at most 30 frames a second, a few frames queued
// at most, the pointer drawn in.
struct CaptureConfiguration
{
    QSize pixelSize;
    int maxFramesPerSecond = 30;
    int queueDepth = 5;
    bool showsCursor = true;

    static CaptureConfiguration forContent(const CaptureContent& content);
    friend bool operator==(const CaptureConfiguration&, const CaptureConfiguration&) = default;
};

// One captured picture. changedAt is the monotonic time (QElapsedTimer's clock, in nanoseconds) at which
// the oldest change it shows reached the screen, so the time to the painted frame can be measured.
struct CaptureFrame
{
    QImage image;
    qint64 changedAt = 0;
};

// One capture of one picked content. Everything is called and calls back on the main thread; frames are
// made on a thread of the backend's and reach the receiver on later turns.
class CaptureStream
{
public:
    virtual ~CaptureStream() = default;

    // Ends once the capture runs, or with the reason it could not start.
    virtual Task<Result<Done, QString>> start() = 0;
    // Ends the capture. No frame and no stop notice follow it, also none already on their way.
    virtual Task<> stop() = 0;
    // The newest frame, on a later turn; a frame not yet taken is replaced by a newer one.
    virtual void setFrameReceiver(std::function<void(CaptureFrame)> receiver) = 0;
    // The system ended the capture: the window closed, the display went away.
    virtual void setStoppedHandler(std::function<void()> stopped) = 0;
};

// The picker and the capture streams of one desktop: our own dialog on X11, the desktop portal's on
// Wayland sessions. The picker's answers come on the main thread.
class CaptureBackend
{
public:
    enum class PickerMode { SingleWindow = 0x1, SingleDisplay = 0x10 };
    Q_DECLARE_FLAGS(PickerModes, PickerMode)

    struct PickerConfiguration
    {
        PickerModes allowedModes;
        // This process's windows are never offered.
        qint64 excludedProcess = 0;
    };

    struct PickerObserver
    {
        std::function<void(CaptureContent)> picked;
        std::function<void()> cancelled;
        std::function<void(QString)> failedToStart;
    };

    virtual ~CaptureBackend() = default;

    virtual void setPickerConfiguration(PickerConfiguration configuration) = 0;
    virtual void addPickerObserver(PickerObserver observer) = 0;
    virtual void presentPicker() = 0;
    // A stream for the content, not started yet; the reason when none can be made for it.
    virtual Result<std::shared_ptr<CaptureStream>, QString>
    makeStream(const CaptureContent& content, const CaptureConfiguration& configuration) = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CaptureBackend::PickerModes)

} // namespace Zadizo
