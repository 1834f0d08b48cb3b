#pragma once
// The processes a test's office started, found by their environment root beneath the office's
// folder (the clients start their viewers detached, so these are no children of the test).
#include "WaitUntil.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

inline bool ProcessAlive(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close >= 0 && s.mid(close + 2, 1) != "Z";
}

// Kills every process whose VANTAMSG_PREFIX lies beneath `base` and waits until each has gone.
inline void EndProcessesBeneath(const QString& base)
{
    const QByteArray marker = "VANTAMSG_PREFIX=" + QFile::encodeName(base) + '/';
    std::vector<pid_t> ended;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& name : pids) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/") + name + QStringLiteral("/environ"));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& entry : environ.readAll().split('\0')) {
            if (entry.startsWith(marker)) {
                ::kill(pid, SIGKILL);
                ended.push_back(pid);
                break;
            }
        }
    }
    for (pid_t pid : ended)
        WaitUntil([pid] { return !ProcessAlive(pid); });
}
