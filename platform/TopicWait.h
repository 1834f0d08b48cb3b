#pragma once
// Waiting for a started program to answer on the session bus, told by the bus itself (the
// name-owner change) and by the kernel (the process's end), never by asking again and again.
#include <QString>

namespace platform {
// Runs this process's events until some server answers the DDE topic, the process `pid` (0:
// none to watch) has ended, or `timeoutMs` have passed. True when the topic answers.
bool WaitForTopic(const QString& application, const QString& topic, long pid, int timeoutMs);
}

namespace platform {
// Asks a program this process started to end (SIGTERM); one that has ended already is no error.
void EndProgram(long pid);
}
