#include "CapturePattern.h"
#include "Features/Venue/MyScreenCapture.h"
#include "Features/Venue/ScreenCaptureView.h"
#include "Features/Venue/X11CaptureBackend.h"
#include "Platform/Desktop/CapturePickerDialog.h"
#include "Platform/Desktop/DesktopDisplays.h"
#include "Platform/Desktop/X11CaptureSources.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

using namespace Zadizo;
using namespace Zadizo::Test;

namespace {

QStringList texts(const QListWidget* list)
{
    QStringList found;
    for (int i = 0; i < list->count(); ++i)
        found << list->item(i)->text();
    return found;
}

QListWidgetItem* item(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return list->item(i);
    return nullptr;
}

// A window of ours, a plain colour.
std::unique_ptr<QWidget> plainWindow(const QString& title, QRect frame, QColor colour)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(frame);
    window->show();
    return window;
}

const QScreen* screenNamed(const QString& name)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

} // namespace

// Capture for real on the test display: LEFT (1280x800, the venue display here; its display is named
// "screen" after the X screen's one output) and RIGHT (1920x1080),
// with windows of another process, without a window manager. It runs in a display of its own, since a
// display capture sees every window on it.
class TestScreenCaptureOnDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pickerOffersOtherWindowsAndDisplays();
    void windowCaptureWhileCoveredUntilClosed();
    void displayCaptureBlacksOutOurWindows();
    void clientListGivesTheOrder();
    void ownDisplayListAndWaylandSession();

private:
    CapturePickerDialog* openPicker();
    void share(QListWidget* list, const QString& text);

    std::unique_ptr<QWidget> m_panelWindow;
    std::unique_ptr<DesktopDisplays> m_displays;
    std::unique_ptr<X11CaptureBackend> m_backend;
    std::unique_ptr<MyScreenCapture> m_capture;
};

void TestScreenCaptureOnDesktop::init()
{
    QCursor::setPos(5, 5);
    m_panelWindow = plainWindow("panel", QRect(1280 + 1500, 900, 200, 100), Qt::white);
    X11CaptureBackend::Desktop desktop;
    m_displays = std::make_unique<DesktopDisplays>();
    desktop.venueDisplay = [this] { return m_displays->idOf(*screenNamed("LEFT")); };
    desktop.ownWindowRects = [this] {
        return m_panelWindow && m_panelWindow->isVisible()
                   ? QList<QRect>{X11CaptureBackend::nativeFrame(*m_panelWindow)}
                   : QList<QRect>();
    };
    desktop.displays = m_displays.get();
    m_backend = std::make_unique<X11CaptureBackend>(desktop);
    m_capture = std::make_unique<MyScreenCapture>(*m_backend);
}

void TestScreenCaptureOnDesktop::cleanup()
{
    m_capture->stop();
    QTest::qWait(50);
    m_capture.reset();
    m_backend.reset();
    m_displays.reset();
    m_panelWindow.reset();
}

CapturePickerDialog* TestScreenCaptureOnDesktop::openPicker()
{
    m_capture->pick();
    return m_backend->picker();
}

void TestScreenCaptureOnDesktop::share(QListWidget* list, const QString& text)
{
    CapturePickerDialog* dialog = m_backend->picker();
    QVERIFY(dialog);
    dialog->findChild<QTabWidget*>()->setCurrentWidget(list);
    list->setCurrentItem(item(list, text));
    QVERIFY(list->currentItem());
    dialog->findChild<QPushButton*>("captureShare")->click();
}

void TestScreenCaptureOnDesktop::pickerOffersOtherWindowsAndDisplays()
{
    PatternProcess other("Another application", QRect(100, 100, 400, 300));
    CapturePickerDialog* dialog = openPicker();
    QVERIFY(dialog);
    auto* windows = dialog->findChild<QListWidget*>("captureWindows");
    auto* displays = dialog->findChild<QListWidget*>("captureDisplays");

    QVERIFY2(texts(windows).contains(other.title), qPrintable(texts(windows).join(", ")));
    // Neither our own windows (the panel, the picker itself) nor the tray, a dock, are offered.
    QCOMPARE(texts(windows), QStringList{other.title});
    // The venue display is left out.
    QCOMPARE(texts(displays), QStringList{"RIGHT"});
    // Each offer gets a live picture.
    QTRY_VERIFY(!item(windows, other.title)->icon().isNull());
    QVERIFY(!dialog->findChild<QWidget*>("captureNote"));

    dialog->reject();
    QTest::qWait(50);
    QVERIFY(!m_backend->picker());
    QVERIFY(!m_capture->active.peek());
}

void TestScreenCaptureOnDesktop::windowCaptureWhileCoveredUntilClosed()
{
    const QRect frame(100, 100, 400, 300);
    PatternProcess other("Another application", frame);
    ScreenCaptureView view(m_capture->layer);
    view.setGeometry(1280 + 100, 100, 800, 400);
    view.show();

    share(openPicker()->findChild<QListWidget*>("captureWindows"), other.title);
    QTRY_VERIFY_WITH_TIMEOUT(m_capture->active.peek(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_capture->layer.frame().image.isNull(), 10000);
    const QImage first = m_capture->layer.frame().image;
    QCOMPARE(first.size(), frame.size());
    QVERIFY(showsPattern(first, QPoint(0, 0), frame.size()));

    // Covered by a window of ours, the capture still shows the window itself, and still follows it.
    auto cover = plainWindow("cover", frame, Qt::magenta);
    const qint64 before = m_capture->layer.frame().changedAt;
    QTRY_VERIFY_WITH_TIMEOUT(m_capture->layer.frame().changedAt > before, 5000);
    QVERIFY(showsPattern(m_capture->layer.frame().image, QPoint(0, 0), frame.size()));

    // The pointer over the window is drawn into the picture.
    QCursor::setPos(frame.topLeft() + QPoint(60, 60));
    auto drawsPointer = [&] {
        const QImage image = m_capture->layer.frame().image;
        for (int y = 60; y < 70; ++y)
            for (int x = 60; x < 64; ++x)
                if (!near(image.pixelColor(x, y), topLeft))
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(drawsPointer(), 5000);

    // In an 800x400 view the 400x300 picture is 533x400, centred between black bars.
    QTest::qWait(100);
    const QImage shown = view.grab().toImage();
    QCOMPARE(shown.pixelColor(20, 200), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(780, 200), QColor(Qt::black));
    QVERIFY(showsPattern(shown, QPoint(134, 0), QSize(533, 400)));
    const QString out = qEnvironmentVariable("ZADIZO_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(shown.save(out + "/venue-capture-letterboxed.png"));

    // Cancelling the picker leaves the capture running.
    openPicker()->reject();
    QTest::qWait(200);
    QVERIFY(m_capture->active.peek());

    // The window closing ends the capture as if the system stopped it.
    other.close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_capture->active.peek(), 10000);
    QVERIFY(m_capture->layer.frame().image.isNull());
}

void TestScreenCaptureOnDesktop::displayCaptureBlacksOutOurWindows()
{
    // On RIGHT, in its own coordinates: the pattern at 100,100; its quarters' centres; the panel over the
    // bottom-right one.
    const QPoint right(1280, 0);
    PatternProcess other("Another application", QRect(right + QPoint(100, 100), QSize(1600, 800)));
    const QPoint topLeftCentre(600, 395), topRightCentre(1400, 395), bottomRightCentre(1400, 785);
    m_panelWindow->setGeometry(QRect(right + QPoint(1250, 700), QSize(300, 170)));

    share(openPicker()->findChild<QListWidget*>("captureDisplays"), "RIGHT");
    QTRY_VERIFY_WITH_TIMEOUT(m_capture->active.peek(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_capture->layer.frame().image.isNull(), 10000);
    QImage image = m_capture->layer.frame().image;
    QCOMPARE(image.size(), QSize(1920, 1080));
    QVERIFY(near(image.pixelColor(topLeftCentre), topLeft));
    QVERIFY(near(image.pixelColor(topRightCentre), topRight));
    QCOMPARE(image.pixelColor(bottomRightCentre), QColor(Qt::black));
    QCOMPARE(image.pixelColor(QPoint(1251, 701)), QColor(Qt::black));

    // The panel moves over the top-left quarter: black follows it, and what it left shows again.
    m_panelWindow->move(right + QPoint(450, 300));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_capture->layer.frame().image.pixelColor(topLeftCentre) == QColor(Qt::black) &&
            near(m_capture->layer.frame().image.pixelColor(bottomRightCentre), bottomRight),
        5000);
    QVERIFY(near(m_capture->layer.frame().image.pixelColor(topRightCentre), topRight));
}

// With a window manager the order and the set come from its client list; a stand-in root carries one.
void TestScreenCaptureOnDesktop::clientListGivesTheOrder()
{
    PatternProcess first("First", QRect(100, 100, 200, 150));
    PatternProcess second("Second", QRect(400, 100, 200, 150));
    QWidget fakeRoot;
    fakeRoot.winId();

    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const char name[] = "_NET_CLIENT_LIST";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    const quint32 ours = static_cast<quint32>(m_panelWindow->winId());
    const uint32_t list[] = {second.id, ours, first.id};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(fakeRoot.winId()),
                        atom->atom, XCB_ATOM_WINDOW, 32, 3, list);
    xcb_flush(connection);

    X11CaptureSources sources;
    QStringList titles;
    for (const CaptureWindowInfo& window :
         sources.windows(QCoreApplication::applicationPid(), {}, static_cast<quint32>(fakeRoot.winId())))
        titles << window.title;
    QCOMPARE(titles, (QStringList{"Second", "First"}));
}

void TestScreenCaptureOnDesktop::ownDisplayListAndWaylandSession()
{
    PatternProcess other("An X11 application", QRect(100, 100, 400, 300));
    // A backend on its own reads the desktop's displays itself; told of no venue display, it offers both.
    X11CaptureBackend backend;
    MyScreenCapture capture(backend);
    capture.pick();
    QCOMPARE(texts(backend.picker()->findChild<QListWidget*>("captureDisplays")),
             (QStringList{"screen", "RIGHT"}));
    backend.picker()->reject();
    QTRY_VERIFY(!backend.picker());

    qputenv("XDG_SESSION_TYPE", "wayland");
    capture.pick();
    CapturePickerDialog* dialog = backend.picker();
    qunsetenv("XDG_SESSION_TYPE");
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QWidget*>("captureNote"));
    QCOMPARE(texts(dialog->findChild<QListWidget*>("captureWindows")), QStringList{other.title});
    QCOMPARE(dialog->findChild<QListWidget*>("captureDisplays")->count(), 0);
    dialog->reject();
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--pattern-window") == 0)
        return runPatternWindow(argc, argv);
    QApplication app(argc, argv);
    TestScreenCaptureOnDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestScreenCaptureOnDesktop.moc"
