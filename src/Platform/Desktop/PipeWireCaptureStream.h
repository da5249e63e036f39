#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace Zadizo {

// Reads one PipeWire video stream: the node nodeId of the PipeWire remote behind a descriptor (the one a
// desktop portal hands out for a screen cast). It runs on a thread of its own, PipeWire's thread loop, and
// asks for shared-memory buffers in BGRx or RGBx (alpha variants taken as opaque), at most
// maxFramesPerSecond a second. The thread copies each frame out of its buffer once and hands it to the main
// thread by a queued invocation; a frame not yet taken there is replaced by a newer one, so at most three
// frames exist at once (being filled, waiting, shown).
class PipeWireCaptureStream
{
public:
    struct Options
    {
        int maxFramesPerSecond = 30;
    };

    // receivedAt: std::chrono::steady_clock's time, in nanoseconds, at which the frame's buffer arrived.
    using FrameReceiver = std::function<void(QImage image, qint64 receivedAt)>;

    // Takes the descriptor; it is closed when the stream ends.
    PipeWireCaptureStream(int remoteFd, quint32 nodeId, Options options);
    // Stops the thread and waits for it.
    ~PipeWireCaptureStream();
    PipeWireCaptureStream(const PipeWireCaptureStream&) = delete;
    PipeWireCaptureStream& operator=(const PipeWireCaptureStream&) = delete;

    // Main thread, once. started gets an empty text once the stream flows, or why it cannot, on a later
    // turn.
    void start(std::function<void(QString error)> started);
    // Main thread. Until a receiver is set the newest frame waits.
    void setFrameReceiver(FrameReceiver receiver);
    // Main thread: called on a later turn when the stream ended on the other side (the node went away, the
    // remote closed, the stream failed).
    void setEndedHandler(std::function<void()> ended);
    // Main thread. Ends the thread; nothing is delivered afterwards, not even what was already on its way.
    void stop();

    // What the PipeWire thread shares with the main thread.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace Zadizo
