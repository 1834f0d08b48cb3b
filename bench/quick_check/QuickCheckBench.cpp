// How soon a note appears, as a person sees it, and what the waiting costs:
// - latency: from `kivora --send` returning to the receiver's note shown (its desktop
//   notification, which the viewer sends as its window shows), for sends at random moments to
//   a running client with its default settings;
// - login: a note sent while the client was off, from the client's start (and from its
//   sign-on, just before its window shows) to the note shown;
// - idle: wakeups (context switches of all its threads) and processor time of the running
//   client without news over a fixed span, beside a client with QuickCheck=0 in the same span.
//   dbus-run-session -- bench_quick_check [SENDS [IDLE_SECONDS [LOGINS]]]
#include "FakeNotifications.h"
#include "e2e/Office.h"

#include "common/Constants.h"
#include "platform/files/Profile.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <map>
#include <cstdio>
#include <random>

namespace {

const QString John = QStringLiteral("john");
const QString Ann = QStringLiteral("ann");

// Runs the events of this process for `ms` milliseconds (the notifications come in meanwhile).
void RunEventsFor(qint64 ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
}

// Seconds from `since` until the notification count passes `count`; negative after 20 s.
double SecondsUntilNotified(const FakeNotifications& notices, qsizetype count,
                            const QElapsedTimer& since)
{
    while (notices.calls.size() <= count) {
        if (since.elapsed() > 20000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(200);
    }
    return double(since.nsecsElapsed()) / 1e9;
}

struct Span {
    double p50 = 0, max = 0;
};
Span Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Span{} : Span{v[v.size() / 2], v.back()};
}

// Context switches and processor time of each thread of a process, from /proc.
struct ThreadUse {
    long long switches = 0;
    long long cpuNs = 0;
};
using ProcessUse = std::map<QString, ThreadUse>;  // by thread id
ProcessUse UseOf(qint64 pid)
{
    ProcessUse use;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUse& t = use[tid];
        QFile status(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.contains("ctxt_switches:"))
                    t.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        QFile sched(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (sched.open(QIODevice::ReadOnly))
            t.cpuNs = sched.readAll().split(' ').value(0).toLongLong();
    }
    return use;
}
// What the threads did between two readings (a thread that ended meanwhile is not counted).
ThreadUse Between(const ProcessUse& before, const ProcessUse& after)
{
    ThreadUse d;
    for (const auto& [tid, now] : after) {
        const auto then = before.find(tid);
        const ThreadUse start = then == before.end() ? ThreadUse{} : then->second;
        d.switches += now.switches - start.switches;
        d.cpuNs += now.cpuNs - start.cpuNs;
    }
    return d;
}

void SetDisplayConfig(const Office& office, const QString& who, const QString& key,
                      const QString& value)
{
    InRoot root(office.root(who));
    platform::WritePrivateProfileString(QStringLiteral("MessDispConfig"), key, value,
                                        QStringLiteral("C:\\VANTAMSG\\VantaMsg.ini"));
}

bool SignedOn(const Office& office, int record, const QProcess& client)
{
    return WaitUntil(
               [&] {
                   return office.user(record).status == UserInUse
                          || client.state() == QProcess::NotRunning;
               },
               20000)
           && client.state() == QProcess::Running;
}

ProgramRun Send(const Office& office, const QString& text)
{
    return office.kivora(Ann, {QStringLiteral("--send"), QStringLiteral("--to"),
                               QStringLiteral("John Smith"), QStringLiteral("--"), text});
}

}  // namespace

int main(int argc, char** argv)
{
    const int sends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const int logins = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const double interval = DefaultQuickCheckSeconds;

    Office office;
    office.createAll();
    FakeNotifications notices;
    if (!notices.registered) {
        std::fprintf(stderr, "bench_quick_check: no session bus for the notifications; run it "
                             "under dbus-run-session\n");
        return 1;
    }
    // Ann's client, the idle baseline, runs on a desktop bus of its own with the check off.
    office.ownBus(Ann);
    SetDisplayConfig(office, Ann, QStringLiteral("QuickCheck"), QStringLiteral("0"));

    QProcess* john = &office.startClient(John);
    if (!SignedOn(office, Office::John, *john)) {
        std::fprintf(stderr, "bench_quick_check: John's client did not start\n");
        return 1;
    }
    RunEventsFor(1500);

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(0, int(2000 * interval));
    std::vector<double> latency;
    for (int n = 1; n <= sends; ++n) {
        RunEventsFor(pause(random));
        const qsizetype before = notices.calls.size();
        const QString text = QStringLiteral("Note %1").arg(n);
        const ProgramRun sent = Send(office, text);
        QElapsedTimer returned;
        returned.start();
        if (sent.status != 0) {
            std::fprintf(stderr, "bench_quick_check: send %d failed: %s\n", n,
                         qPrintable(sent.err));
            return 1;
        }
        const double s = SecondsUntilNotified(notices, before, returned);
        if (s < 0 || notices.calls.last().body != text) {
            std::fprintf(stderr, "bench_quick_check: note %d was not shown\n", n);
            return 1;
        }
        latency.push_back(s);
    }

    std::vector<double> fromStart, fromSignOn;
    for (int n = 1; n <= logins; ++n) {
        john->terminate();
        john->waitForFinished(20000);
        if (!WaitUntil([&] { return office.user(Office::John).status != UserInUse; }, 20000))
            return 1;
        const qsizetype before = notices.calls.size();
        const QString text = QStringLiteral("Waited %1").arg(n);
        if (Send(office, text).status != 0)
            return 1;
        QElapsedTimer started;
        started.start();
        john = &office.startClient(John);
        // Polled closely (WaitUntil would see it up to 25 ms late).
        while (office.user(Office::John).status != UserInUse) {
            if (started.elapsed() > 20000)
                return 1;
            QThread::usleep(200);
        }
        const double signedOn = double(started.nsecsElapsed()) / 1e9;
        const double s = SecondsUntilNotified(notices, before, started);
        if (s < 0 || notices.calls.last().body != text) {
            std::fprintf(stderr, "bench_quick_check: waiting note %d was not shown\n", n);
            return 1;
        }
        fromStart.push_back(s);
        fromSignOn.push_back(s - signedOn);
    }

    QProcess& ann = office.startClient(Ann);
    if (!SignedOn(office, Office::Ann, ann))
        return 1;
    RunEventsFor(3000);  // both past their starts
    const ProcessUse johnBefore = UseOf(john->processId()), annBefore = UseOf(ann.processId());
    QThread::sleep(idleSeconds);
    const ProcessUse johnAfter = UseOf(john->processId()), annAfter = UseOf(ann.processId());

    const Span l = Summary(latency), start = Summary(fromStart), signOn = Summary(fromSignOn);
    std::printf("check interval %.0f s (the default)\n", interval);
    std::printf("latency, send returned to note shown, %d sends at random moments: p50 %.3f s, "
                "max %.3f s; ratio to the interval p50 %.2f, max %.2f (goal p50 at most 1 s, max "
                "at most 2 s)\n",
                sends, l.p50, l.max, l.p50 / interval, l.max / interval);
    std::printf("login, %d notes that waited: from the client's start p50 %.3f s, max %.3f s; "
                "from its sign-on (its window shows next) p50 %.3f s, max %.3f s (goal at most "
                "2 s)\n",
                logins, start.p50, start.max, signOn.p50, signOn.max);
    auto idle = [&](const char* who, const ProcessUse& a, const ProcessUse& b) {
        const ThreadUse d = Between(a, b);
        const double perSecond = double(d.switches) / idleSeconds;
        const double cpu = double(d.cpuNs) / 1e9 / idleSeconds * 100;
        std::printf("idle %-28s %d s: %.2f wakeups/s, %.4f%% of one processor\n", who, idleSeconds,
                    perSecond, cpu);
        return std::pair{perSecond, cpu};
    };
    const auto [quickWakeups, quickCpu] = idle("client (quick check on)", johnBefore, johnAfter);
    const auto [offWakeups, offCpu] = idle("client with QuickCheck=0", annBefore, annAfter);
    auto ratio = [](double ours, double off) {
        return off > 0 ? QString::asprintf("%.2fx", ours / off)
                       : QStringLiteral("- (the baseline made none)");
    };
    std::printf("idle ratio to QuickCheck=0: wakeups %s, processor %s (goal at most 2 wakeups/s "
                "and under 0.1%% of one processor over 10 minutes)\n",
                qPrintable(ratio(quickWakeups, offWakeups)), qPrintable(ratio(quickCpu, offCpu)));
    return 0;
}
