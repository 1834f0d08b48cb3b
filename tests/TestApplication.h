#pragma once
// The one QApplication of a test program, made by whoever asks first; never a real display
// unless QT_QPA_PLATFORM names one.
#include <QApplication>

inline QApplication& App()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "vantamsg_tests";
    static char* argv[] = {name, nullptr};
    // Never deleted: Qt's exit-time teardown of it is not safe here.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline void EnsureApplication() { App(); }
