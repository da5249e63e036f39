/*
 * Receives video from a PipeWire node on a separate thread and passes copied frames to the main
 * thread. start() has connect() build the loop, core, registry and stream; events then lead
 * through negotiated(), process() and deliverWhenDue() to deliver(), which copies the pixels and
 * offers them to the hand-off. Outcomes travel back through flowed() and finish(), which queue the
 * callbacks on the main thread. The streaming state has no lock of its own: code outside the
 * loop's thread must hold the loop's lock to touch it. stop() works in a fixed order: the flag,
 * the thread, the hand-off, then the callbacks.
 */
#include "Platform/Desktop/PipeWireCaptureStream.h"

#include "Core/LatestHandoff.h"
#include "Platform/Desktop/VideoFrameCopy.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>
#include <QTimer>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>

namespace Zadizo {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A stream that has not begun to flow by then will not: its node is gone or nothing links it.
constexpr int startTimeoutMs = 10000;

qint64 nanosecondsNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

struct Frame
{
    QImage image;
    qint64 receivedAt = 0;
};

// Covers the same four formats that connect() offers. Alpha variants map to the order of their x
// counterparts, so the fourth byte is not treated as transparency; anything else gives nullopt,
// which negotiated() turns into a stream error.
std::optional<VideoBufferLayout::Order> orderOf(spa_video_format format)
{
    switch (format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        return VideoBufferLayout::Order::BGRx;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        return VideoBufferLayout::Order::RGBx;
    default:
        return std::nullopt;
    }
}

} // namespace

// The stream object owns this through a shared_ptr, while queued work and the start timeout hold
// weak ones. Work still queued after the stream object is gone therefore finds nothing to run on,
// and a callback that is running keeps the state alive until it returns.
struct PipeWireCaptureStream::Shared
{
    Shared(int fd, quint32 nodeId, Options options) : fd(fd), nodeId(nodeId), options(options) {}

    ~Shared()
    {
        // True only while connect() has not yet handed the descriptor to PipeWire; after that fd
        // is -1 and closing it here would be a second close.
        if (fd >= 0)
            ::close(fd);
    }

    std::shared_ptr<LatestHandoff<Frame>> frames = LatestHandoff<Frame>::make();
    // Atomic because the main thread sets it while the loop's thread may be reading it in
    // deliverWhenDue().
    std::atomic<bool> stopping{false};
    std::weak_ptr<Shared> self;

    // Main thread only.
    std::function<void(QString)> started;
    std::function<void()> ended;

    // Given once; the descriptor until PipeWire takes it.
    int fd;
    const quint32 nodeId;
    const Options options;

    // PipeWire's objects: made on the main thread under the loop's lock, then used on the loop's thread.
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    pw_stream* stream = nullptr;
    spa_source* slotTimer = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    spa_hook streamListener{};

    // The loop's thread only.
    bool named = false;
    bool flowing = false;
    bool over = false;
    std::optional<VideoBufferLayout> layout;
    pw_buffer* held = nullptr;
    qint64 heldAt = 0;
    SteadyClock::time_point nextSlot{};

    // From the loop's thread: runs on the main thread on a later turn, unless the stream was stopped by then.
    void notify(std::function<void(Shared&)> work)
    {
        // The application object is the context, so the work lands on the main thread. Queued
        // calls keep their order, so the report of starting runs before the report of an end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = self, work = std::move(work)] {
                if (auto shared = weak.lock(); shared && !shared->stopping.load())
                    work(*shared);
            },
            Qt::QueuedConnection);
    }

    // The outcome of starting, or the end of a stream that flowed: told once.
    void finish(const QString& failure)
    {
        // Several events can announce the same end, such as the node's removal followed by the
        // stream closing; the first one wins and sets the reason.
        if (over)
            return;
        // A stream that never flowed reports through started, with the reason; one that did flow
        // reports through ended, without it. A failed start therefore never calls ended.
        if (!flowing) {
            over = true;
            notify([failure](Shared& shared) {
                // The callback is moved out before it runs, so whichever result comes first
                // empties it and a later one, from here, from start() or from the timeout, finds
                // nothing to call.
                if (shared.started)
                    std::exchange(shared.started, {})(failure);
            });
            return;
        }
        over = true;
        notify([](Shared& shared) {
            if (shared.ended)
                shared.ended();
        });
    }

    void flowed()
    {
        // A stream can reach the streaming state again after a pause; only the first time counts
        // as the start, and none does after finish().
        if (flowing || over)
            return;
        flowing = true;
        notify([](Shared& shared) {
            if (shared.started)
                std::exchange(shared.started, {})(QString());
        });
    }

    QString connect();
    void negotiated(const spa_pod* format);
    void process();
    void deliverWhenDue();
    void deliver(pw_buffer* buffer, qint64 receivedAt);
    void release();
};

namespace {

PipeWireCaptureStream::Shared& sharedOf(void* data)
{
    return *static_cast<PipeWireCaptureStream::Shared*>(data);
}

// PipeWire keeps a pointer to the table instead of copying it, so it has to outlive the listeners.
// Callbacks not set here stay null from the zeroed initialisation and are skipped.
const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = [](void* data, uint32_t id, int, int res, const char* message) {
        // Errors of the connection itself end the stream; others are about objects we do not depend on.
        if (id == PW_ID_CORE)
            sharedOf(data).finish(QString::fromUtf8(message ? message : spa_strerror(res)));
    };
    return events;
}();

const pw_registry_events registryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = [](void* data, uint32_t id) {
        auto& shared = sharedOf(data);
        // The registry reports the removal of any global object, so ids other than the captured
        // node's are ignored.
        if (id == shared.nodeId)
            shared.finish(QStringLiteral("the shared screen is gone"));
    };
    return events;
}();

const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
        auto& shared = sharedOf(data);
        if (!shared.named) {
            shared.named = true;
            pthread_setname_np(pthread_self(), "zadizo-capture");
        }
        switch (state) {
        case PW_STREAM_STATE_STREAMING:
            shared.flowed();
            break;
        case PW_STREAM_STATE_ERROR:
            shared.finish(QString::fromUtf8(error ? error : "the stream failed"));
            break;
        case PW_STREAM_STATE_UNCONNECTED:
            shared.finish(QStringLiteral("the stream closed"));
            break;
        default:
            break;
        }
    };
    events.param_changed = [](void* data, uint32_t id, const spa_pod* param) {
        // A null param means the format was cleared; the previous layout then stays until a new
        // format arrives.
        if (id == SPA_PARAM_Format && param)
            sharedOf(data).negotiated(param);
    };
    events.remove_buffer = [](void* data, pw_buffer* buffer) {
        auto& shared = sharedOf(data);
        // Buffers can go away while one waits for its slot, for example when they are
        // renegotiated. Without this the timer would later deliver a buffer that no longer exists.
        if (shared.held == buffer)
            shared.held = nullptr;
    };
    events.process = [](void* data) { sharedOf(data).process(); };
    return events;
}();

} // namespace

// Returns an empty text on success, otherwise the reason. It may stop halfway and leaves what it
// made in place; start() then calls release(), which copes with any part being null.
QString PipeWireCaptureStream::Shared::connect()
{
    static std::once_flag initialised;
    // Initialisation is for the whole process and must come before the other PipeWire calls, so
    // several streams share this one run.
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    loop = pw_thread_loop_new("zadizo-capture", nullptr);
    if (!loop)
        return QStringLiteral("PipeWire's loop could not be made");
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (!context)
        return QStringLiteral("PipeWire's context could not be made");
    if (pw_thread_loop_start(loop) < 0)
        return QStringLiteral("PipeWire's thread did not start");

    // The thread is already running, so the lock holds back its events until the setup is
    // complete. The guard frees it on every return; were it still held, release() would wait
    // forever for the thread to end.
    pw_thread_loop_lock(loop);
    const auto unlock = qScopeGuard([this] { pw_thread_loop_unlock(loop); });
    // PipeWire owns the descriptor from here on and closes it even when connecting fails, so fd is
    // set to -1 before the result is known.
    core = pw_context_connect_fd(context, std::exchange(fd, -1), nullptr, 0);
    if (!core)
        return QStringLiteral("PipeWire cannot be reached: %1").arg(QString::fromUtf8(spa_strerror(-errno)));
    pw_core_add_listener(core, &coreListener, &coreEvents, this);
    registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    pw_registry_add_listener(registry, &registryListener, &registryEvents, this);

    stream = pw_stream_new(core, "Zadizo screen capture",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream)
        return QStringLiteral("PipeWire's stream could not be made");
    pw_stream_add_listener(stream, &streamListener, &streamEvents, this);

    slotTimer = pw_loop_add_timer(
        pw_thread_loop_get_loop(loop), [](void* data, uint64_t) { sharedOf(data).deliverWhenDue(); }, this);

    // Shared memory only: a DMA-BUF would have to be read back through the GPU before it could be shown.
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_rectangle defaultSize{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    const spa_fraction variable{0, 1}, anyRate{1000, 1};
    // A limit of zero or less counts as 1, as it does in deliverWhenDue(), so both work with the
    // same rate.
    const spa_fraction maxRate{uint32_t(std::max(1, options.maxFramesPerSecond)), 1};
    // The first entry of a choice is its default, which is why BGRx appears twice and five values
    // stand for four formats. A frame rate of 0/1 means a variable rate; the maximum rate carries
    // the actual limit, so 30 asks the source for at most 30/1. The source need not keep to that
    // exactly, and deliverWhenDue() enforces it again.
    const auto* format = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
        SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&variable, &variable, &anyRate),
        SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&maxRate, &variable, &maxRate)));
    const spa_pod* params[] = {format};
    // AUTOCONNECT has the stream linked to the node, and MAP_BUFFERS makes the memory readable at
    // data.data in deliver(). Real-time processing is not requested, so process() runs on the
    // loop's thread along with the other events and the timer; with that flag it would run on
    // another thread and the unlocked state would be shared.
    const int connected = pw_stream_connect(
        stream, PW_DIRECTION_INPUT, nodeId,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    if (connected < 0)
        return QStringLiteral("PipeWire refused the stream: %1").arg(QString::fromUtf8(spa_strerror(connected)));
    return {};
}

void PipeWireCaptureStream::Shared::negotiated(const spa_pod* format)
{
    spa_video_info_raw info{};
    const std::optional<VideoBufferLayout::Order> order =
        spa_format_video_raw_parse(format, &info) < 0 ? std::nullopt : orderOf(info.format);
    if (!order) {
        // Drop the old layout so that no later buffer is read with it. The error state set next
        // reaches finish() through state_changed.
        layout.reset();
        pw_stream_set_error(stream, -EINVAL, "unsupported video format");
        return;
    }
    // Stride and crop belong to the single buffer, so they stay empty here and deliver() fills
    // them in on a copy.
    layout = VideoBufferLayout{*order, QSize(int(info.size.width), int(info.size.height)), 0, {}};

    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    // One block per buffer, because deliver() reads only datas[0], in plain memory of either kind.
    // The header metadata carries the corruption flag and the crop metadata the visible region;
    // deliver() can find them only if they are requested here.
    const spa_pod* params[] = {
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 1, 32), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)))),
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)))),
        static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
            SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region)))),
    };
    pw_stream_update_params(stream, params, 3);
}

// Takes the newest buffer and gives the older ones back at once; the newest waits for its slot.
void PipeWireCaptureStream::Shared::process()
{
    pw_buffer* newest = nullptr;
    // With buffers A, B and C waiting, A and B go back to the source and C remains. Handing them
    // back promptly keeps the source from running out of buffers to fill.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) {
        if (newest)
            pw_stream_queue_buffer(stream, newest);
        newest = buffer;
    }
    // Nothing was dequeued, so a buffer already held keeps its place and its timer.
    if (!newest)
        return;
    // A buffer still waiting for its slot is superseded and must be queued back, or it would be
    // lost to the pool.
    if (held)
        pw_stream_queue_buffer(stream, held);
    else
        heldAt = nanosecondsNow();
    held = newest;
    deliverWhenDue();
}

// Slots of 1/maxFramesPerSecond that keep their cadence while frames keep coming; after a pause they start
// anew.
void PipeWireCaptureStream::Shared::deliverWhenDue()
{
    // Reached from process() and from the timer. The buffer may have been removed in the meantime,
    // and once stopping is set no more frames are copied.
    if (!held || stopping.load(std::memory_order_acquire))
        return;
    using namespace std::chrono;
    const auto interval =
        duration_cast<SteadyClock::duration>(duration<double>(1.0 / std::max(1, options.maxFramesPerSecond)));
    const auto now = SteadyClock::now();
    if (now < nextSlot) {
        const auto wait = duration_cast<nanoseconds>(nextSlot - now).count();
        timespec timeout{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
        // Relative and without a repeat interval, so it fires once. Setting it again for a newer
        // buffer replaces the earlier wait and still aims at the same slot.
        pw_loop_update_timer(pw_thread_loop_get_loop(loop), slotTimer, &timeout, nullptr, false);
        return;
    }
    // At 30 frames a second the interval is about 33.3 ms. With a slot due at 100 ms, a frame at
    // 105 ms puts the next one at 133.3, so small delays do not add up. A frame at 140 ms is more
    // than an interval late, so the next slot is 173.3, which avoids a burst to catch up. The
    // first frame finds nextSlot at the clock's epoch and goes out at once.
    nextSlot = now - nextSlot < interval ? nextSlot + interval : now + interval;
    deliver(std::exchange(held, nullptr), heldAt);
}

// Consumes the buffer: whatever it holds, it is queued back at the end. Returning early without
// that would cost the source one buffer each time.
void PipeWireCaptureStream::Shared::deliver(pw_buffer* buffer, qint64 receivedAt)
{
    spa_buffer* spa = buffer->buffer;
    const auto* header =
        static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(spa, SPA_META_Header, sizeof(spa_meta_header)));
    const spa_data& data = spa->datas[0];
    // An empty chunk carries no picture, and corruption can be flagged on the chunk or in the
    // header. The offset must lie below maxsize because the remaining length is computed unsigned
    // and would otherwise wrap to a huge value.
    const bool usable = layout && spa->n_datas > 0 && data.data && data.chunk && data.chunk->size > 0 &&
                        !(data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) &&
                        !(header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) &&
                        data.chunk->offset < data.maxsize;
    if (usable) {
        VideoBufferLayout frame = *layout;
        // Without a stride the rows count as tightly packed at 4 bytes a pixel: a width of 1920
        // gives 7680.
        frame.stride = data.chunk->stride > 0 ? data.chunk->stride : 4 * frame.size.width();
        const auto* crop = static_cast<const spa_meta_region*>(
            spa_buffer_find_meta_data(spa, SPA_META_VideoCrop, sizeof(spa_meta_region)));
        if (crop && spa_meta_region_is_valid(crop))
            frame.crop = QRect(crop->region.position.x, crop->region.position.y, int(crop->region.size.width),
                               int(crop->region.size.height));
        // The copy has to be finished before the buffer is queued back, since the source may then
        // overwrite the memory.
        QImage image = copyVideoFrame(static_cast<const unsigned char*>(data.data) + data.chunk->offset,
                                      data.maxsize - data.chunk->offset, frame);
        if (!image.isNull())
            frames->offer(Frame{std::move(image), receivedAt});
    }
    pw_stream_queue_buffer(stream, buffer);
}

// Takes apart whatever connect() managed to build, in reverse order, and waits for the thread to
// end. Each pointer is cleared, and a null loop makes a second call return at once.
void PipeWireCaptureStream::Shared::release()
{
    if (!loop)
        return;
    pw_thread_loop_lock(loop);
    if (stream) {
        // The listener goes first, so that our own disconnect is not reported as the stream
        // closing. It also silences remove_buffer, which is why held is cleared by hand below.
        spa_hook_remove(&streamListener);
        pw_stream_disconnect(stream);
        pw_stream_destroy(stream);
        stream = nullptr;
        held = nullptr;
    }
    if (slotTimer) {
        pw_loop_destroy_source(pw_thread_loop_get_loop(loop), slotTimer);
        slotTimer = nullptr;
    }
    if (registry) {
        spa_hook_remove(&registryListener);
        // The registry is a proxy that belongs to the core's connection, so it has to go before
        // the core is disconnected.
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        registry = nullptr;
    }
    if (core) {
        spa_hook_remove(&coreListener);
        pw_core_disconnect(core);
        core = nullptr;
    }
    // Stopping joins the thread, which may need the lock to finish, so the lock must be free by
    // then. The context and the loop are destroyed only once nothing runs on them.
    pw_thread_loop_unlock(loop);
    pw_thread_loop_stop(loop);
    if (context)
        pw_context_destroy(context);
    context = nullptr;
    pw_thread_loop_destroy(loop);
    loop = nullptr;
}

PipeWireCaptureStream::PipeWireCaptureStream(int remoteFd, quint32 nodeId, Options options)
    : m_shared(std::make_shared<Shared>(remoteFd, nodeId, options))
{
    // Cannot be set in Shared's own constructor, as no shared_ptr owns it yet at that point.
    // Without it notify() would drop everything.
    m_shared->self = m_shared;
}

PipeWireCaptureStream::~PipeWireCaptureStream()
{
    stop();
}

void PipeWireCaptureStream::start(std::function<void(QString)> started)
{
    if (m_shared->loop || m_shared->stopping.load())
        return;
    m_shared->started = std::move(started);
    const QString failure = m_shared->connect();
    if (!failure.isEmpty()) {
        // Clears the partly built state and ends the thread before the failure is reported. The
        // report is queued, so started never runs inside start().
        m_shared->release();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = std::weak_ptr<Shared>(m_shared), failure] {
                if (auto shared = weak.lock(); shared && shared->started)
                    std::exchange(shared->started, {})(failure);
            },
            Qt::QueuedConnection);
        return;
    }
    QTimer::singleShot(startTimeoutMs, QCoreApplication::instance(), [weak = std::weak_ptr<Shared>(m_shared)] {
        auto shared = weak.lock();
        // An empty started means the outcome was already told. If it is still set and the stream
        // was not stopped, loop is valid, as only stop() releases it after a successful connect().
        if (!shared || !shared->started || shared->stopping.load())
            return;
        // flowing and over belong to the loop's thread, so the lock is needed to read them and to
        // call finish() from here. If the stream already flows and just its report is still
        // queued, nothing is done.
        pw_thread_loop_lock(shared->loop);
        if (!shared->flowing)
            shared->finish(QStringLiteral("the shared screen sent nothing"));
        pw_thread_loop_unlock(shared->loop);
    });
}

void PipeWireCaptureStream::setFrameReceiver(FrameReceiver receiver)
{
    // An empty receiver is passed on as empty; wrapped in the lambda below it would look set and
    // throw when called.
    if (!receiver) {
        m_shared->frames->setReceiver({});
        return;
    }
    m_shared->frames->setReceiver(
        [receiver = std::move(receiver)](Frame frame) { receiver(std::move(frame.image), frame.receivedAt); });
}

// Needs no lock, because the handler is read on the main thread too. It is looked up when the
// queued report runs, so one set after that is not called for an end already reported.
void PipeWireCaptureStream::setEndedHandler(std::function<void()> ended)
{
    m_shared->ended = std::move(ended);
}

void PipeWireCaptureStream::stop()
{
    // Set before the thread is joined: deliveries cease, and work already queued by notify() is
    // dropped when its turn comes.
    m_shared->stopping.store(true, std::memory_order_release);
    m_shared->release();
    m_shared->frames->close();
    m_shared->started = nullptr;
    m_shared->ended = nullptr;
}

} // namespace Zadizo
