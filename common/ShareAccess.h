#pragma once
// Whether this account may use a server directory: every account of the office needs to read
// (and, to send, fetch or install, write) the share folder, its "Message" folder and its files.
#include <QString>

// Empty when nothing is missing; otherwise the message that names the share folder, what this
// account lacks on which entry, and who can mend it.
QString ShareAccessProblem(const QString& serverDir, bool write = true);
