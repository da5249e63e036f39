#pragma once

#include "Core/LatestHandoff.h"
#include "Core/MainQueue.h"
#include "Features/Venue/CaptureBackend.h"

#include <QMap>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <optional>

namespace Zadizo::Test {

// A capture backend whose picker answers and stream starts the test gives, and which writes what it is
// asked into a log. Streams hand frames over through the real handoff, so frames queue as they would.
class FakeCaptureBackend : public CaptureBackend
{
public:
    using Outcome = Result<Done, QString>;

    class Stream : public CaptureStream
    {
    public:
        Stream(FakeCaptureBackend& backend, QString name) : m_backend(backend), m_name(std::move(name)) {}

        Task<Outcome> start() override
        {
            m_backend.log << QStringLiteral("start ") + m_name;
            const Outcome outcome = co_await Gate{*this};
            m_running = outcome.ok();
            co_return outcome;
        }
        Task<> stop() override
        {
            m_backend.log << QStringLiteral("stop ") + m_name;
            m_running = false;
            m_frames->close();
            co_return;
        }
        void setFrameReceiver(std::function<void(CaptureFrame)> receiver) override
        {
            m_frames->setReceiver(std::move(receiver));
        }
        void setStoppedHandler(std::function<void()> stopped) override { m_stopped = std::move(stopped); }

        // The test's side.
        void resolve(Outcome outcome)
        {
            m_outcome = std::move(outcome);
            if (m_waiter)
                MainQueue::post([waiter = std::exchange(m_waiter, {})] { waiter.resume(); });
        }
        bool starting() const { return m_waiter && !m_outcome; }
        // A frame filled with the shade n, marked with the stream's name, offered as the capture thread does.
        void frame(int n)
        {
            if (!m_running)
                return;
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(QColor(n, n, n));
            image.setText(QStringLiteral("frame"), m_name + QLatin1Char(' ') + QString::number(n));
            m_frames->offer(CaptureFrame{image, 0});
        }
        void endBySystem()
        {
            if (m_stopped)
                m_stopped();
        }

    private:
        struct Gate
        {
            Stream& stream;
            bool await_ready() const noexcept { return stream.m_outcome.has_value(); }
            void await_suspend(std::coroutine_handle<> waiter) { stream.m_waiter = waiter; }
            Outcome await_resume() { return *stream.m_outcome; }
        };

        FakeCaptureBackend& m_backend;
        QString m_name;
        std::optional<Outcome> m_outcome;
        std::coroutine_handle<> m_waiter;
        bool m_running = false;
        std::shared_ptr<LatestHandoff<CaptureFrame>> m_frames = LatestHandoff<CaptureFrame>::make();
        std::function<void()> m_stopped;
    };

    // What the picker offers, by name.
    QMap<QString, CaptureContent> contents;
    // Names for which making a stream fails.
    QStringList refused;
    QStringList log;
    QMap<QString, std::shared_ptr<Stream>> streams;

    void setPickerConfiguration(PickerConfiguration configuration) override
    {
        log << QStringLiteral("configure %1 %2")
                   .arg(int(configuration.allowedModes))
                   .arg(configuration.excludedProcess == QCoreApplication::applicationPid()
                            ? QStringLiteral("self")
                            : QString::number(configuration.excludedProcess));
    }
    void addPickerObserver(PickerObserver observer) override
    {
        log << QStringLiteral("observe");
        m_observers.push_back(std::move(observer));
    }
    void presentPicker() override { log << QStringLiteral("present"); }
    Result<std::shared_ptr<CaptureStream>, QString>
    makeStream(const CaptureContent& content, const CaptureConfiguration& configuration) override
    {
        const auto name = std::any_cast<QString>(content.source);
        log << QStringLiteral("make %1 %2x%3")
                   .arg(name)
                   .arg(configuration.pixelSize.width())
                   .arg(configuration.pixelSize.height());
        if (refused.contains(name))
            return QStringLiteral("refused");
        auto stream = std::make_shared<Stream>(*this, name);
        streams[name] = stream;
        return std::shared_ptr<CaptureStream>(stream);
    }

    // The picker's answers, as the host gives them.
    void choose(const QString& name)
    {
        for (const auto& observer : m_observers)
            observer.picked(contents.value(name));
    }
    void cancel()
    {
        for (const auto& observer : m_observers)
            observer.cancelled();
    }

    // Ends every start still waiting, so no coroutine is left suspended.
    void resolveAll()
    {
        for (const auto& stream : std::as_const(streams))
            if (stream->starting())
                stream->resolve(QStringLiteral("torn down"));
    }

private:
    std::vector<PickerObserver> m_observers;
};

} // namespace Zadizo::Test
