#pragma once

#include "Features/Venue/WebVenuePage.h"

#include <QApplication>
#include <QTest>

#include <dlfcn.h>

// The web engine's own code frees some objects through a pointer of another size; that is not ours to find,
// and the sanitizer would stop at its first one.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

// On an X display the web engine draws through Mesa's software driver, which leaks a little and is unloaded
// before the leak check runs, so nothing could name it in a suppression. Loaded here first and never
// unloaded, its leaks carry its name.
inline void keepGLDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

// A test of the real web engine: set up as the application does, before the QApplication, and quiet about GL
// where the display has none.
#define ZADIZO_WEBENGINE_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))                                        \
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");                                          \
        Zadizo::WebVenuePage::prepareProcess();                                                              \
        QApplication app(argc, argv);                                                                        \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
