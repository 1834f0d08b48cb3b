#pragma once
// Waits, running the events of this process (bus calls, timers, child processes), until `done`
// holds; true when done. The limit only guards against a hang: a test waits for a condition,
// never for a time, so the limit is far beyond what a loaded machine needs and tests keep it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

inline bool WaitUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
