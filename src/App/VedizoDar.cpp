#include "App/VedizoDar.h"

#include "App/AppDelegate.h"
#include "App/ReopenChannel.h"
#include "App/TerminationSignals.h"
#include "Core/MainQueue.h"
#include "Features/Venue/WebVenuePage.h"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>

namespace Zadizo {

int VedizoDar::main(int argc, char** argv, const std::function<void(AppDelegate&)>& launched)
{
    // In a Wayland session through XWayland: the panel places itself, keeps to a level and stays off the
    // task bar only as an X window.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Before the application object: the web engine shares GL contexts with the widgets.
    WebVenuePage::prepareProcess();
    QApplication application(argc, argv);
    // Closing a dialog while the panel is hidden must not end the program: only quitting does.
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setOrganizationName(QStringLiteral("zadizo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zadizo.live"));
    QCoreApplication::setApplicationName(QStringLiteral("zadizo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZADIZO_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zadizo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zadizo"));

    ReopenChannel reopen;
    switch (reopen.claim()) {
    case ReopenChannel::Role::first:
        break;
    case ReopenChannel::Role::handedOver:
        return 0;
    case ReopenChannel::Role::failed:
        std::fprintf(stderr, "zadizo: another start of Zadizo holds %s but does not answer\n",
                     qPrintable(reopen.path()));
        return 1;
    }

    TerminationSignals termination;
    int code = 0;
    {
        AppDelegate delegate(AppPlatform::desktop(), AppViews::standard());
        QObject::connect(&reopen, &ReopenChannel::reopened, &delegate,
                         [&delegate] { delegate.applicationShouldHandleReopen(); });
        QObject::connect(&termination, &TerminationSignals::received, &delegate,
                         [&delegate] { delegate.terminateWithoutAsking(); });
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &delegate,
                         [&delegate](QSessionManager&) { delegate.sessionEnding(); });
        delegate.applicationDidFinishLaunching();
        if (launched)
            launched(delegate);
        code = QApplication::exec();
        delegate.applicationWillTerminate();
    }
    // What the models' tasks still had to do once cancelled: they end without touching what is gone.
    MainQueue::drain();
    return code;
}

} // namespace Zadizo
