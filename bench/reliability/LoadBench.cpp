// Workstation processes on one server directory, as in the load test but larger: for 1, 5 and
// 20 workstations, deliveries per second and the time one SendToUser takes (median, 99th
// percentile; "own p99" without the time the sender stood runnable waiting for a processor),
// the share of sends that waited 0.5 ms or more for the receiver's record, and the share of the
// machine's processor time that a hypervisor gave to others during the run ("stolen": where it
// is more than a few percent, the tail is the host's). A single workstation sends to a second
// one that only fetches.
//
// The workstations of a run are processes on this machine, each sending as fast as it can: with
// more of them than processors, a send also waits while the scheduler runs the others, and a
// record stays locked while its holder is put aside. In an office each workstation has a
// processor of its own; a count with "p" (as "20p") runs the workstations each pausing
// PacedPauseMicros after every send, so that together they need a few processors only, and
// the store's own waits are what remains.
//
//   bench_load [messages per workstation, default 500] [workstation counts, default 1,5,20,20p]
#include "LoadOffice.h"
#include "bench/RatioReporter.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {
constexpr int PacedPauseMicros = 200;

// The machine's processor time so far from /proc/stat: all of it, and the part a hypervisor
// gave to other guests ("steal"). On a virtual machine that part makes lock holders stand
// still for milliseconds, whatever the programs do.
struct ProcessorTicks {
    double total = 0;
    double stolen = 0;
};

ProcessorTicks MachineTicks()
{
    ProcessorTicks t;
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return t;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i)
        t.total += fields[i].toDouble();
    t.stolen = fields.value(8).toDouble();
    return t;
}
}  // namespace

int main(int argc, char** argv)
{
    // Each workstation hands its notes to viewers over the session bus; without one every
    // hand-off fails and its viewer is left waiting.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "bench_load: no session bus; run it as dbus-run-session -- %s\n",
                     argv[0]);
        return 2;
    }
    const int messages = argc > 1 ? std::atoi(argv[1]) : 500;
    const QStringList counts =
        QString::fromLocal8Bit(argc > 2 ? argv[2] : "1,5,20,20p").split(QLatin1Char(','));
    std::printf("%-13s %9s %13s %11s %11s %11s %7s %7s  %s\n", "workstations", "messages",
                "deliveries/s", "send p50", "send p99", "own p99", "waited", "stolen", "check");
    int status = 0;
    std::vector<std::pair<QString, LoadReport>> reports;
    for (const QString& c : counts) {
        const bool paced = c.endsWith(QLatin1Char('p'));
        const int senders = QString(c).remove(QLatin1Char('p')).toInt();
        if (senders < 1)
            continue;
        QTemporaryDir dir;
        LoadOptions o;
        o.senders = senders;
        o.listeners = senders == 1 ? 1 : 0;
        o.messagesEach = messages;
        o.fetchEvery = 3;
        o.pendingLimit = 30;
        o.filler = 120;
        o.pauseMicros = paced ? PacedPauseMicros : 0;
        LoadOffice office(dir.path(), o.senders + o.listeners);
        const ProcessorTicks before = MachineTicks();
        const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));
        const ProcessorTicks after = MachineTicks();
        const double stolen = after.total > before.total ? 100.0 * (after.stolen - before.stolen)
                                                               / (after.total - before.total)
                                                         : 0.0;
        const bool intact =
            rep.clean() && office.heldLocks().isEmpty() && office.damagedIndexes().isEmpty();
        // A send that meets the receiver's record locked waits for it; one held for a moment
        // costs microseconds, one that the holder keeps (a fetch, a holder the machine put
        // aside) takes longer.
        const auto waited = std::count_if(rep.sendMicros.begin(), rep.sendMicros.end(),
                                          [](int64_t us) { return us >= 500; });
        const QByteArray row =
            (QString::number(senders) + (paced ? QStringLiteral(" paced") : QString())).toLatin1();
        std::printf("%-13s %9d %13.0f %8.0f us %8.0f us %8.0f us %6.1f%% %6.1f%%  %s\n",
                    row.constData(), rep.sends, rep.deliveriesPerSecond(),
                    double(rep.percentileMicros(50)), double(rep.percentileMicros(99)),
                    double(rep.ownPercentileMicros(99)),
                    100.0 * double(waited) / double(qMax(1, rep.sends)), stolen,
                    intact ? "all delivered once, in order" : "FAILED");
        if (!intact) {
            std::printf("%s\n", qPrintable(rep.summary()));
            status = 1;
        }
        reports.emplace_back(QString::fromLatin1(row), rep);
    }
    std::printf("\n");
    for (const auto& [row, rep] : reports) {
        const QByteArray what = QStringLiteral("send p99, %1 ws").arg(row).toLatin1();
        RatioReporter::PrintRatio(
            what.constData(), double(rep.percentileMicros(99)) * 1e-6,
            double(rep.percentileMicros(50)) * 1e-6,
            "(against p50 of the same run; aim: at most 5, or p99 under 2 ms)");
    }
    return status;
}
