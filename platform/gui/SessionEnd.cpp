/*
 * Turns termination signals and the desktop's logout request into one Qt signal on the event loop.
 * The handler sets a flag and writes the signal number into a pipe. A socket notifier reads the
 * number back and emits Ended, so connected slots run as ordinary code.
 */
#include "platform/gui/SessionEnd.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
int pipeEnds[2] = {-1, -1};
}

// Only what a signal handler may do: the flag, and the number through a pipe to the event loop.
void SessionEnd::Caught(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    ending_ = 1;
    const unsigned char n = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &n, 1);
    errno = saved;
}

SessionEnd& SessionEnd::Watch()
{
    static SessionEnd* watcher = new SessionEnd;
    return *watcher;
}

SessionEnd::SessionEnd()
{
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            unsigned char n = 0;
            // Several signals may arrive before the loop runs, so read until the pipe is empty.
            while (::read(pipeEnds[0], &n, 1) == 1)
                arrived(n);
        });
        struct sigaction action {};
        action.sa_handler = Caught;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int s : {SIGTERM, SIGHUP, SIGINT})
            ::sigaction(s, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] { arrived(0); });
    }
}

void SessionEnd::arrived(int signalNumber)
{
    ending_ = 1;
    emit Ended(signalNumber);
}

}  // namespace platform
