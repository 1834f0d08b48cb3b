#pragma once
// The programs' log: one category per area, warnings on by default, debug output through
// QT_LOGGING_RULES (for example "vantamsg.*.debug=true"). Lines go to standard error.
#include <QLoggingCategory>
#include <QString>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(LogStore)    // vantamsg.store: message files, damaged records
Q_DECLARE_LOGGING_CATEGORY(LogLock)     // vantamsg.lock: record locks waited for, given up
Q_DECLARE_LOGGING_CATEGORY(LogSend)     // vantamsg.send: sends stored or refused
Q_DECLARE_LOGGING_CATEGORY(LogReceive)  // vantamsg.receive: fetches
Q_DECLARE_LOGGING_CATEGORY(LogHandoff)  // vantamsg.handoff: notes handed to the viewer
Q_DECLARE_LOGGING_CATEGORY(LogSetup)    // vantamsg.setup: installations and users
Q_DECLARE_LOGGING_CATEGORY(LogSound)    // vantamsg.sound: no sound device, sounds not played
Q_DECLARE_LOGGING_CATEGORY(LogWindow)   // vantamsg.window: windows shown (debug only)

// Names the running program (kivora, lumeta, ...) for its windows, its log lines and --version;
// from then on each log line shows its control characters escaped (Printable).
void SetProgramIdentity(const QString& program);

}  // namespace platform
