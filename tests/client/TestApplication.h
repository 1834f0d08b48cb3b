#pragma once
// One QApplication for the whole test program, whoever asks first; never a real display.
#include <QApplication>

inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "client_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);   // never deleted: Qt's exit-time teardown of it is not safe here
}
