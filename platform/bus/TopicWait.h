#pragma once
// Waiting for a started program to answer on the session bus, told by the bus itself (the
// name-owner change) and by the kernel (the process's end), never by asking again and again.
#include <QString>

namespace platform {
// Runs this process's events until some server answers the DDE topic, the program `pid` that
// Shell started (0: none to watch) has ended, or `timeoutMs` have passed. True when the topic
// answers; a program that ended before the wait is not waited for.
bool WaitForTopic(const QString& application, const QString& topic, long pid, int timeoutMs);
}

namespace platform {
// Asks a program that Shell started to end (SIGTERM); one that has ended already is no error,
// and its task id, perhaps another process's by then, gets nothing.
void EndProgram(long pid);
}
