#include "MyScreenCapture.h"

#include <QCoreApplication>

namespace Zadizo {

namespace {

void stopLater(std::shared_ptr<CaptureStream> stream)
{
    spawn([stream = std::move(stream)]() -> Task<> { co_await stream->stop(); });
}

} // namespace

MyScreenCapture::MyScreenCapture(CaptureBackend& backend) : m_backend(backend) {}

MyScreenCapture::~MyScreenCapture()
{
    if (m_stream)
        stopLater(std::move(m_stream));
}

void MyScreenCapture::pick()
{
    if (!m_observing) {
        m_observing = true;
        m_backend.setPickerConfiguration(
            {CaptureBackend::PickerMode::SingleWindow | CaptureBackend::PickerMode::SingleDisplay,
             QCoreApplication::applicationPid()});
        // Answers hop to a later turn before they touch anything, as a picker may answer from inside present.
        m_backend.addPickerObserver({
            .picked =
                [this, alive = m_guard.watch()](CaptureContent content) {
                    spawn([this, alive, content = std::move(content)]() -> Task<> {
                        if (!alive)
                            co_return;
                        stop();
                        picked(content);
                    });
                },
            .cancelled = [] {},
            .failedToStart = [](const QString&) {},
        });
    }
    m_backend.presentPicker();
}

void MyScreenCapture::picked(CaptureContent content)
{
    spawn([this, alive = m_guard.watch(), content = std::move(content)]() -> Task<> {
        if (alive)
            co_await begin(content);
    });
}

Task<> MyScreenCapture::begin(CaptureContent content)
{
    const CaptureConfiguration configuration = CaptureConfiguration::forContent(content);
    const qint64 generation = m_generation;
    const LifetimeGuard::Watch alive = m_guard.watch();

    auto made = m_backend.makeStream(content, configuration);
    if (!made) {
        // A newer start owns active by now; only a start still current may report its failure.
        if (generation == m_generation)
            active = false;
        co_return;
    }
    std::shared_ptr<CaptureStream> stream = made.value();
    stream->setStoppedHandler([this, alive, weak = std::weak_ptr<CaptureStream>(stream)] {
        if (alive)
            stoppedBySystem(weak);
    });

    const Result<Done, QString> started = co_await stream->start();
    if (!alive) {
        stopLater(std::move(stream));
        co_return;
    }
    if (!started) {
        if (generation == m_generation)
            active = false;
        co_return;
    }
    if (generation != m_generation) {
        // A stop() came while it started: this stream never shows.
        stopLater(std::move(stream));
        co_return;
    }
    m_stream = stream;
    // Only the installed stream's frames reach the layer; once it is stopped or replaced they are dropped,
    // also those already queued.
    stream->setFrameReceiver([this, alive, raw = stream.get()](CaptureFrame frame) {
        if (alive && m_stream.get() == raw)
            layer.enqueue(std::move(frame));
    });
    active = true;
}

void MyScreenCapture::stop()
{
    ++m_generation;
    if (!m_stream)
        return;
    std::shared_ptr<CaptureStream> old = std::move(m_stream);
    m_stream.reset();
    old->setFrameReceiver({});
    active = false;
    layer.flush();
    stopLater(std::move(old));
}

void MyScreenCapture::stoppedBySystem(const std::weak_ptr<CaptureStream>& stream)
{
    MainQueue::post([this, alive = m_guard.watch(), stream] {
        if (alive && m_stream && m_stream == stream.lock())
            stop();
    });
}

} // namespace Zadizo
