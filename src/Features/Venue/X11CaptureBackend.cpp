/*
 * Offers a picker for windows and displays of the X desktop and turns the choice into a capture
 * stream. presentPicker() collects the candidates and opens the dialog, answer() maps the choice
 * to a CaptureContent for the observers, and makeStream() unpacks the PickedSource inside that
 * content to build an X11Stream. A display's stream also listens for display changes and for
 * events of the application's windows, so that its frame and its black rectangles stay current.
 */
#include "X11CaptureBackend.h"

#include "Core/OneShot.h"
#include "Platform/Desktop/DesktopDisplays.h"
#include "Platform/Desktop/X11CaptureStream.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

namespace Zadizo {

namespace {

// What a picked content is to this backend.
struct PickedSource
{
    X11CaptureStream::Target target;
    // Set for a display only; X11Stream takes an empty value to mean a window, with nothing to
    // follow or mask.
    std::optional<DisplayID> displayID;
};

// One X11 capture behind the model's stream interface. For a display it follows the display (moved: the
// capture follows; gone: the capture ends as if the system ended it) and keeps our own windows black.
class X11Stream final : public QObject, public CaptureStream
{
public:
    X11Stream(const PickedSource& source, const CaptureConfiguration& configuration,
              const X11CaptureBackend::Desktop& desktop)
        : m_x11(source.target, {configuration.maxFramesPerSecond, configuration.showsCursor}),
          m_displayID(source.displayID), m_desktop(desktop)
    {
        if (!m_displayID)
            return;
        // Set here, ahead of start(), so the capture does not begin without its masks.
        m_x11.setMaskedRects(m_desktop.ownWindowRects());
        connect(m_desktop.displays, &Displays::changed, this, &X11Stream::followDisplay);
        // Installed on the application object, the filter sees the events of each window without
        // being added to them one by one.
        qGuiApp->installEventFilter(this);
        // A zero interval fires once the pending events are handled, and each start() replaces the
        // one before: ten Move events in one burst lead to a single reading of the rectangles.
        m_masks.setSingleShot(true);
        m_masks.setInterval(0);
        connect(&m_masks, &QTimer::timeout, this, [this] {
            if (!m_stopping)
                m_x11.setMaskedRects(m_desktop.ownWindowRects());
        });
    }

    Task<Result<Done, QString>> start() override
    {
        // An empty error text means success. Either way the outcome goes through m_started, on
        // which the coroutine below waits.
        m_x11.start([this](const QString& error) {
            if (error.isEmpty())
                settle(Done{});
            else
                settle(error);
        });
        co_return co_await m_started;
    }

    Task<> stop() override
    {
        // Cleared before anything is shut down, so that an end caused by this very call is not
        // reported as one made by the system. The flag then turns away display changes and mask
        // updates that still arrive.
        m_stopped = nullptr;
        m_stopping = true;
        // A window's stream never installed the filter; Qt ignores the removal then.
        qGuiApp->removeEventFilter(this);
        m_masks.stop();
        m_x11.stop();
        // Lets a start() that is still waiting return, with this text as its error.
        settle(QStringLiteral("stopped"));
        co_return;
    }

    void setFrameReceiver(std::function<void(CaptureFrame)> receiver) override
    {
        // An empty receiver is passed on as empty. Wrapped in the lambda below it would look set,
        // and the first frame would throw.
        if (!receiver) {
            m_x11.setFrameReceiver({});
            return;
        }
        m_x11.setFrameReceiver([receiver = std::move(receiver)](QImage image, qint64 changedAt) {
            receiver(CaptureFrame{std::move(image), changedAt});
        });
    }

    void setStoppedHandler(std::function<void()> stopped) override
    {
        m_stopped = std::move(stopped);
        // Routed through endedBySystem(), so an ended capture and a lost display share one path,
        // and stop() silences both by clearing m_stopped.
        m_x11.setEndedHandler([this] { endedBySystem(); });
    }

protected:
    // Our windows move, resize, show and hide: the rectangles are read again once the burst is over.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            // The filter also sees plain objects and child widgets. The type test comes first
            // because the cast depends on it.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                m_masks.start();
            break;
        default:
            break;
        }
        // The filter watches only; false lets the event go on to its target.
        return false;
    }

private:
    void settle(Result<Done, QString> outcome) { m_started.set(std::move(outcome)); }

    void endedBySystem()
    {
        if (m_stopped)
            m_stopped();
    }

    void followDisplay()
    {
        if (m_stopping)
            return;
        // Matched by id, so a display moved from x 0 to x 1920 just hands over its new bounds.
        // With no match the end is reported, and m_x11 itself is left for stop() to stop.
        for (const OnlineDisplay& display : m_desktop.displays->online())
            if (display.id == *m_displayID) {
                m_x11.setDisplayFrame(display.bounds);
                return;
            }
        endedBySystem();
    }

    X11CaptureStream m_x11;
    std::optional<DisplayID> m_displayID;
    X11CaptureBackend::Desktop m_desktop;
    std::function<void()> m_stopped;
    bool m_stopping = false;
    OneShot<Result<Done, QString>> m_started;
    QTimer m_masks;
};

QSet<quint32> ownWindowIDs()
{
    QSet<quint32> ids;
    // winId() would create a native window where there is none, so windows without a handle are
    // passed over; they have no X id to exclude yet.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle())
            ids.insert(static_cast<quint32>(window->winId()));
    return ids;
}

} // namespace

X11CaptureBackend::X11CaptureBackend(QObject* parent) : X11CaptureBackend(Desktop(), parent) {}

X11CaptureBackend::X11CaptureBackend(Desktop desktop, QObject* parent)
    : QObject(parent), m_desktop(std::move(desktop))
{
    // m_desktop holds a plain pointer in both cases, so the other methods need not ask who owns
    // the list.
    if (!m_desktop.displays) {
        m_ownDisplays = std::make_unique<DesktopDisplays>();
        m_desktop.displays = m_ownDisplays.get();
    }
}

X11CaptureBackend::~X11CaptureBackend()
{
    // The dialog was made without a parent, so it is deleted here. If it has closed and deleted
    // itself, the QPointer is null and nothing happens.
    delete m_picker;
}

void X11CaptureBackend::setPickerConfiguration(PickerConfiguration configuration)
{
    m_configuration = configuration;
}

void X11CaptureBackend::addPickerObserver(PickerObserver observer)
{
    m_observers.push_back(std::move(observer));
}

void X11CaptureBackend::presentPicker()
{
    // One picker at a time: a second request brings the open dialog forward.
    if (m_picker) {
        m_picker->raise();
        m_picker->activateWindow();
        return;
    }
    auto sources = std::make_unique<X11CaptureSources>();
    if (!sources->isOpen()) {
        for (const PickerObserver& observer : m_observers)
            observer.failedToStart(tr("The X display cannot be reached"));
        return;
    }
    const bool wayland = isWaylandSession();
    QList<CaptureWindowInfo> windows;
    if (m_configuration.allowedModes.testFlag(PickerMode::SingleWindow))
        windows = sources->windows(m_configuration.excludedProcess, ownWindowIDs());
    QList<OnlineDisplay> displays;
    // Under XWayland the root shows only X11 windows: a display would come out black.
    if (m_configuration.allowedModes.testFlag(PickerMode::SingleDisplay) && !wayland) {
        // Without a venue display this is empty and equals no id, so each display is offered.
        const std::optional<DisplayID> venue = m_desktop.venueDisplay();
        for (const OnlineDisplay& display : m_desktop.displays->online())
            if (display.id != venue)
                displays << display;
    }
    const QString note =
        wayland ? tr("In this Wayland session only windows of X11 applications can be shared") : QString();

    auto* dialog = new CapturePickerDialog(std::move(sources), windows, displays, note);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_picker = dialog;
    // The handler keeps its own copy of the window list, so the choice is matched against what the
    // dialog offered, not against the windows open by then.
    connect(dialog, &QDialog::finished, this, [this, dialog, windows] { answer(*dialog, windows); });
    dialog->show();
}

void X11CaptureBackend::answer(CapturePickerDialog& dialog, const QList<CaptureWindowInfo>& windows)
{
    const std::optional<CapturePickerDialog::Choice> choice = dialog.choice();
    std::optional<CaptureContent> content;
    // X counts in device pixels; the content's size is in Qt's device-independent ones.
    const qreal scale = qGuiApp->devicePixelRatio();
    // With a ratio of 2, a window of 1600x1200 X pixels gives a content size of 800x600 and a
    // scale of 2.
    if (choice && choice->kind == CapturePickerDialog::Choice::Kind::Window) {
        for (const CaptureWindowInfo& window : windows)
            if (window.id == choice->id)
                content = CaptureContent{QSizeF(window.size) / scale, scale,
                                         PickedSource{X11CaptureStream::Window{window.id}, std::nullopt}};
    } else if (choice) {
        // Displays are read again, as their bounds may have changed while the dialog was open.
        for (const OnlineDisplay& display : m_desktop.displays->online())
            if (display.id == choice->id)
                content = CaptureContent{QSizeF(display.bounds.size()) / scale, scale,
                                         PickedSource{X11CaptureStream::Display{display.bounds}, display.id}};
    }
    // A dialog closed without a choice and a chosen display that is gone end the same way, as
    // cancelled.
    for (const PickerObserver& observer : m_observers) {
        if (content)
            observer.picked(*content);
        else
            observer.cancelled();
    }
}

Result<std::shared_ptr<CaptureStream>, QString>
X11CaptureBackend::makeStream(const CaptureContent& content, const CaptureConfiguration& configuration)
{
    // The pointer form of any_cast gives null for another type instead of throwing, so foreign
    // content ends in an error text.
    const auto* source = std::any_cast<PickedSource>(&content.source);
    if (!source)
        return tr("That was not picked on this desktop");
    return std::shared_ptr<CaptureStream>(std::make_shared<X11Stream>(*source, configuration, m_desktop));
}

QRect X11CaptureBackend::nativeFrame(const QWidget& window)
{
    // The platform window counts in native pixels, without Qt's scaling. A window that has none
    // yet is answered with Qt's own frame.
    const QWindow* handle = window.window()->windowHandle();
    if (handle && handle->handle())
        return handle->handle()->geometry();
    return window.window()->frameGeometry();
}

} // namespace Zadizo
