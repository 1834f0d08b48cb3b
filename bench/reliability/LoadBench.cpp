// Workstation processes on one server directory, as in the load test but larger: for 1, 5 and
// 20 workstations, deliveries per second and the time one SendToUser takes (median, 99th
// percentile), and the share of sends that found the receiver's record locked and waited.
// A single workstation sends to a second one that only fetches.
//
//   bench_load [messages per workstation, default 500] [workstation counts, default 1,5,20]
#include "LoadOffice.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int messages = argc > 1 ? std::atoi(argv[1]) : 500;
    const QStringList counts =
        QString::fromLocal8Bit(argc > 2 ? argv[2] : "1,5,20").split(QLatin1Char(','));
    std::printf("%-13s %9s %13s %11s %11s %7s  %s\n", "workstations", "messages", "deliveries/s",
                "send p50", "send p99", "waited", "check");
    int status = 0;
    for (const QString& c : counts) {
        const int senders = c.toInt();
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
        LoadOffice office(dir.path(), o.senders + o.listeners);
        const LoadReport rep = office.run(o, QStringLiteral(WORKSTATION_DRIVER));
        const bool intact = rep.clean() && office.heldLocks().isEmpty() && office.damagedIndexes().isEmpty();
        // A send that met the receiver's record locked waits one ShortPause (about 20 ms).
        const auto waited = std::count_if(rep.sendMicros.begin(), rep.sendMicros.end(),
                                          [](int64_t us) { return us >= 10000; });
        std::printf("%-13d %9d %13.0f %8.0f us %8.0f us %6.1f%%  %s\n", senders, rep.sends,
                    rep.deliveriesPerSecond(), double(rep.percentileMicros(50)),
                    double(rep.percentileMicros(99)), 100.0 * double(waited) / double(qMax(1, rep.sends)),
                    intact ? "all delivered once, in order" : "FAILED");
        if (!intact) {
            std::printf("%s\n", qPrintable(rep.summary()));
            status = 1;
        }
    }
    return status;
}
