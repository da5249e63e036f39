#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <variant>

namespace Zadizo {

// Captures one window (through XComposite, so it keeps working while the window is covered or moved) or
// one area of the root (one display, through MIT-SHM) on a thread of its own with an X connection of its
// own. A frame is taken when the picture changed (XDamage) or the pointer moved over it, at most
// maxFramesPerSecond a second, with the pointer drawn in (XFixes). The thread copies each frame out of the
// shared segment once and hands it to the main thread by a queued invocation; a frame not yet taken there
// is replaced by a newer one, so at most three frames exist at once (being filled, waiting, shown).
class X11CaptureStream
{
public:
    struct Window
    {
        quint32 id = 0;
    };
    // An area of the root in X pixels.
    struct Display
    {
        QRect frame;
    };
    using Target = std::variant<Window, Display>;

    struct Options
    {
        int maxFramesPerSecond = 30;
        bool showsCursor = true;
    };

    // changedAt: std::chrono::steady_clock's time, in nanoseconds, of the first change the frame shows.
    using FrameReceiver = std::function<void(QImage image, qint64 changedAt)>;

    X11CaptureStream(Target target, Options options);
    // Stops the thread and waits for it.
    ~X11CaptureStream();
    X11CaptureStream(const X11CaptureStream&) = delete;
    X11CaptureStream& operator=(const X11CaptureStream&) = delete;

    // Main thread, once. started gets an empty text once frames can flow, or why they cannot, on a later
    // turn.
    void start(std::function<void(QString error)> started);
    // Main thread. Until a receiver is set the newest frame waits.
    void setFrameReceiver(FrameReceiver receiver);
    // Main thread: called on a later turn when the captured window closed or went away.
    void setEndedHandler(std::function<void()> ended);
    // Main thread. Moves the captured area of a display capture; the rectangles (X pixels of the root) are
    // painted black in every frame of it.
    void setDisplayFrame(const QRect& frame);
    void setMaskedRects(const QList<QRect>& rects);
    // Main thread. Ends the thread; nothing is delivered afterwards, not even what was already on its way.
    void stop();

public:
    // What the capture thread shares with the main thread.
    struct Shared;

private:
    Target m_target;
    Options m_options;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace Zadizo
