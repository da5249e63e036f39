#pragma once

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <sys/select.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace Zadizo::Test {

inline const QColor topLeft(220, 40, 40);
inline const QColor topRight(40, 200, 60);
inline const QColor bottomLeft(40, 80, 220);
inline const QColor bottomRight(230, 210, 40);

// The window another application shows: four coloured quarters, and a strip along the bottom that changes
// ten times a second so the picture keeps changing.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
    {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            ++m_tick;
            update(0, height() - 20, width(), 20);
        });
        timer->start(100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int w = width() / 2;
        const int h = (height() - 20) / 2;
        painter.fillRect(0, 0, w, h, topLeft);
        painter.fillRect(w, 0, width() - w, h, topRight);
        painter.fillRect(0, h, w, h, bottomLeft);
        painter.fillRect(w, h, width() - w, h, bottomRight);
        painter.fillRect(0, height() - 20, width(), 20, QColor::fromHsv((m_tick * 37) % 360, 255, 255));
    }

private:
    int m_tick = 0;
};

// The child's side (arguments: --pattern-window TITLE X Y WIDTH HEIGHT, or TITLE fullscreen): shows the
// pattern, prints its window id once shown, closes on "close".
inline int runPatternWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    PatternWindow window;
    window.setWindowTitle(args.value(2));
    if (args.value(3) == QLatin1String("fullscreen")) {
        window.showFullScreen();
    } else {
        window.setGeometry(args.value(3).toInt(), args.value(4).toInt(), args.value(5).toInt(),
                           args.value(6).toInt());
        window.show();
    }
    QTimer::singleShot(200, &window, [&window] { std::cout << "ready " << window.winId() << std::endl; });
    auto* input = new QTimer(&app);
    QObject::connect(input, &QTimer::timeout, &app, [&window] {
        // A line on standard input asks the window to close, as the user would.
        fd_set set;
        FD_ZERO(&set);
        FD_SET(0, &set);
        timeval none{0, 0};
        if (select(1, &set, nullptr, nullptr, &none) > 0) {
            std::string line;
            std::getline(std::cin, line);
            if (line == "close")
                window.close();
        }
    });
    input->start(20);
    return app.exec();
}

// A pattern window of another process: at a place on the X display, or full screen on the platform the
// environment names.
class PatternProcess
{
public:
    PatternProcess(const QString& title, QRect frame) : title(title)
    {
        launch({title, QString::number(frame.x()), QString::number(frame.y()), QString::number(frame.width()),
                QString::number(frame.height())},
               QProcessEnvironment::systemEnvironment());
    }
    PatternProcess(const QString& title, const QProcessEnvironment& environment) : title(title)
    {
        launch({title, QStringLiteral("fullscreen")}, environment);
    }
    ~PatternProcess()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    void close() { m_process.write("close\n"); }

    QString title;
    quint32 id = 0;
    bool ready = false;

private:
    void launch(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(), QStringList{"--pattern-window"} + arguments);
        m_process.waitForStarted();
        QByteArray line;
        for (int i = 0; i < 200 && !line.startsWith("ready"); ++i) {
            m_process.waitForReadyRead(50);
            if (m_process.canReadLine())
                line = m_process.readLine().trimmed();
        }
        ready = line.startsWith("ready");
        id = line.mid(6).toUInt();
    }

    QProcess m_process;
};

inline bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

// The pattern's four quarters at their centres, in an image where the pattern's top left is at origin.
inline bool showsPattern(const QImage& image, QPoint origin, QSize size)
{
    const int w = size.width() / 2;
    const int h = (size.height() - 20) / 2;
    auto at = [&](int x, int y) { return image.pixelColor(origin + QPoint(x, y)); };
    return near(at(w / 2, h / 2), topLeft) && near(at(w + w / 2, h / 2), topRight) &&
           near(at(w / 2, h + h / 2), bottomLeft) && near(at(w + w / 2, h + h / 2), bottomRight);
}

} // namespace Zadizo::Test
