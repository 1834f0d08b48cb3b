#pragma once
// The client's start: one instance per session, the user name, the settings, the main window.
#include "client/ClientSettings.h"

#include <QString>
#include <memory>

namespace platform {
class SingleInstance;
}
class posend;
struct ClientSettings;
struct ClientState;

enum class StartOutcome {
    Running,        // the main window is shown
    OtherInstance,  // another client runs; it was asked to come to the front
    Ended,          // a start check failed after its message
};

// `instance` holds the session's one-instance name for the whole run; `window` receives the
// shown main window, which works on `state`.
StartOutcome StartClient(ClientState& state, platform::SingleInstance& instance,
                         std::unique_ptr<posend>& window);

// The window's whole run: the start, the event loop, the end (by Exit, the window's close, a
// signal or the desktop session's end; see SessionEnd). Returns the exit status: 0, or 1 when
// a start check failed.
int RunClient(ClientState& state, platform::SingleInstance& instance);

// The running client's answer to a command from another process of the session.
QString AnswerClientCommand(posend& w, const QString& command);
