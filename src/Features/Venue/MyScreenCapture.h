#pragma once

#include "CaptureBackend.h"
#include "CaptureLayer.h"
#include "Core/LifetimeGuard.h"
#include "Core/Task.h"
#include "Core/Tracked.h"

#include <memory>

namespace Zadizo {

// The host's own screen on stage: runs the picker, starts and stops the capture of what was picked, and
// feeds the installed stream's frames to its layer. Main thread only; the backend's capture thread reaches
// it only through queued frames.
class MyScreenCapture final
{
public:
    explicit MyScreenCapture(CaptureBackend& backend);
    ~MyScreenCapture();
    MyScreenCapture(const MyScreenCapture&) = delete;
    MyScreenCapture& operator=(const MyScreenCapture&) = delete;

    // A capture stream is installed and running.
    Tracked<bool> active{false};
    // What the venue shows of the host's screen.
    CaptureLayer layer;

    // Opens the picker. Picking stops the running capture and starts the new one; cancelling changes nothing.
    void pick();
    // Ends the capture and removes its picture. A start still on its way will not install its stream.
    void stop();

private:
    void picked(CaptureContent content);
    Task<> begin(CaptureContent content);
    void stoppedBySystem(const std::weak_ptr<CaptureStream>& stream);

    CaptureBackend& m_backend;
    std::shared_ptr<CaptureStream> m_stream;
    qint64 m_generation = 0;
    bool m_observing = false;
    LifetimeGuard m_guard;
};

} // namespace Zadizo
