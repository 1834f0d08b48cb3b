#include "platform/bus/TopicWait.h"

#include "platform/bus/Dde.h"
#include "platform/drives/DriveFiles.h"
#include "platform/runtime/Program.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>

namespace platform {

bool WaitForTopic(const QString& application, const QString& topic, long pid, int timeoutMs)
{
    const QString name = DdeBusName(application, topic);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QEventLoop loop;
    bool owned = false;
    QDBusServiceWatcher watcher(name, bus, QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, [&] {
        owned = true;
        loop.quit();
    });
    // Asked once after the watch is set up: a name taken before it is not announced again.
    if (bus.interface()->isServiceRegistered(name))
        return true;

    // The program's watch becomes readable when it ends; one that has ended already, before
    // the wait, is not waited for.
    if (pid > 0 && !StartedProgramRuns(pid))
        return false;
    HostFd process(pid > 0 ? WatchStartedProgram(pid) : -1);
    std::unique_ptr<QSocketNotifier> ended;
    if (process.get() >= 0) {
        ended = std::make_unique<QSocketNotifier>(process.get(), QSocketNotifier::Read);
        QObject::connect(ended.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    // The name may have come in the same moment as the end or the limit.
    return owned || bus.interface()->isServiceRegistered(name);
}

}  // namespace platform

namespace platform {
void EndProgram(long pid)
{
    if (pid > 0)
        SignalStartedProgram(pid, SIGTERM);
}
}
