#pragma once
// The end of a program's session as one event on its event loop: SIGTERM, SIGHUP, SIGINT, and
// the desktop session manager's request to save and quit at logout. A program closes itself then
// as when the person ends it, instead of dying with its files and records half-kept.
#include <QObject>

#include <csignal>

namespace platform {

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // The one watcher of the process; the signals are caught from the first call on.
    static SessionEnd& Watch();
    // True from the moment a signal is caught or the desktop's end is asked (before Ended runs
    // on the event loop): windows that close now close because of it, and nothing starts that
    // waits for a person. False while nothing watches.
    static bool Ending() { return ending_ != 0; }

signals:
    void Ended(int signalNumber);  // 0 for the desktop session's end

private:
    SessionEnd();
    void arrived(int signalNumber);
    static void Caught(int signalNumber);
    static inline volatile std::sig_atomic_t ending_ = 0;
};

}  // namespace platform
