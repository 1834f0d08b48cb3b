// The note viewer beside the floor for a process per note (a minimal Qt Widgets program showing
// one window): the time from the start until the record is shown, and the resident memory.
// Each run starts the program, so the figures include process start and library loading.
#include "TestEnv.h"
#include "bench/RatioReporter.h"
#include "viewer/PrivateBus.h"

#include "common/MessageRecord.h"
#include "common/NoteJournal.h"
#include "common/ViewerContract.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Program.h"
#include "platform/runtime/RunError.h"
#include "platform/bus/TopicWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <benchmark/benchmark.h>

#include <csignal>
#include <memory>

using namespace platform;

namespace {

// What a process uses: memory in KiB, resident and the part no other process shares (what one
// more note costs), and the run time of all its threads so far. 0 when it cannot be read.
struct Usage {
    double resident = 0;
    double unshared = 0;
    double processorMs = 0;
};

double ProcessorMsOf(qint64 pid)
{
    double ns = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + QLatin1Char('/') + t + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

Usage MemoryOf(qint64 pid)
{
    Usage m;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const double kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
        if (line.startsWith("Rss:"))
            m.resident = kib;
        else if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            m.unshared += kib;
    }
    return m;
}

bool WaitUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::usleep(500);
    }
    return true;
}

// What a program holds once it has had a moment to paint, added up over the iterations.
void AddSettledUsage(qint64 pid, Usage& total)
{
    QThread::msleep(50);
    const Usage m = MemoryOf(pid);
    total.resident += m.resident;
    total.unshared += m.unshared;
    total.processorMs += ProcessorMsOf(pid);
}

void ReportUsage(benchmark::State& state, const Usage& total)
{
    state.counters["rss_KiB"] =
        benchmark::Counter(total.resident, benchmark::Counter::kAvgIterations);
    state.counters["private_KiB"] =
        benchmark::Counter(total.unshared, benchmark::Counter::kAvgIterations);
    state.counters["processor_ms"] =
        benchmark::Counter(total.processorMs, benchmark::Counter::kAvgIterations);
}

QString TeleRecord()
{
    MessageFields f;
    f.typeCode = QStringLiteral("tele");
    f.to = QStringLiteral("Smith").leftJustified(25);
    f.from = QStringLiteral("Brown");
    f.telephone = QStringLiteral("0123 456789");
    f.date = QStringLiteral("19-12-2026");
    f.time = QStringLiteral("18:18");
    f.takenBy = QStringLiteral("Jones");
    f.text = QStringLiteral("Please call back\r\nbefore six");
    return JoinMessageRecord(f);
}

// As the client hands a message over: start lumeta from the kit with its four tokens, wait for
// its own topic on the bus's name-owner signal, poke the record; done when the note answers
// the topic of a shown note, with the record's fields. No waiting step asks again and again,
// as the baseline's wait for its line does not.
void BM_ViewerShowsRecord(benchmark::State& state)
{
    TestEnv env;
    env.mapDrive('K', QStringLiteral(VANTAMSG_KIT_DIR));
    const QString record = TeleRecord();
    const QString application = QLatin1String(ViewerContract::Application);
    const QString shownTopic = ViewerContract::ShownTopic(QStringLiteral("1"));
    constexpr int AnswerWaitMs = 10000;
    Usage usage;
    for (auto _ : state) {
        const long pid = Shell(QStringLiteral("K:\\LUMETA.EXE K:\\ 1 0 0"));
        const QString ownTopic = ViewerContract::OwnTopic(pid);
        bool answered = false;
        QString failure = QStringLiteral("the viewer did not show the record");
        if (WaitForTopic(application, ownTopic, pid, AnswerWaitMs)) {
            try {
                DdeLink link;
                link.LinkTopic = ViewerContract::LinkTopic(ownTopic);
                link.LinkItem = QLatin1String(ViewerContract::RecordItem);
                link.SetLinkMode(1);
                link.LinkPoke(record);
                link.SetLinkMode(0);
                answered = WaitForTopic(application, shownTopic, pid, AnswerWaitMs);
            } catch (const RunError& e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        }
        state.PauseTiming();
        // The note answers its shown topic once the record is in the form; that it is the
        // record sent is checked outside the measured time.
        bool shown = false;
        if (answered) {
            try {
                DdeLink link;
                link.LinkTopic = ViewerContract::LinkTopic(shownTopic);
                link.LinkItem = QStringLiteral("FromField");
                link.SetLinkMode(1);
                shown = link.LinkRequest() == QLatin1String("Brown");
            } catch (const RunError& e) {
                failure = QString::fromLocal8Bit(e.what());
            }
        }
        AddSettledUsage(pid, usage);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        if (!shown) {
            state.SkipWithError(failure.toLocal8Bit().constData());
            break;
        }
        // The next viewer is note 1 again.
        WaitUntil([&] { return !DdeLink::TopicAnswers(application, shownTopic); }, 3000);
        state.ResumeTiming();
    }
    ReportUsage(state, usage);
}
BENCHMARK(BM_ViewerShowsRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

// The floor: a minimal Qt Widgets program until its one window is painted; text:1 with a line
// of text in it, which adds the font set-up that every window with text pays.
void BM_BaselineWindowShown(benchmark::State& state)
{
    Usage usage;
    for (auto _ : state) {
        QProcess p;
        p.setProgram(QStringLiteral(BASELINE_PROGRAM));
        if (state.range(0))
            p.setArguments({QStringLiteral("text")});
        p.setStandardInputFile(QProcess::nullDevice());
        p.start();
        const bool shown = p.waitForStarted(10000) && p.waitForReadyRead(10000)
                           && p.readLine().trimmed() == "shown";
        state.PauseTiming();
        AddSettledUsage(p.processId(), usage);
        p.kill();
        p.waitForFinished(3000);
        if (!shown) {
            state.SkipWithError("the baseline window was not shown");
            break;
        }
        state.ResumeTiming();
    }
    ReportUsage(state, usage);
}
BENCHMARK(BM_BaselineWindowShown)
    ->ArgName("text")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(15);

}  // namespace

int main(int argc, char** argv)
{
    if (!StartBenchmarkSession())
        return 1;
    QCoreApplication app(argc, argv);
    return RunWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.ratio(
            "note shown", "BM_ViewerShowsRecord/iterations:15/real_time",
            "BM_BaselineWindowShown/text:1/iterations:15/real_time",
            "(from the start, against a minimal Qt window with a label; aim: at most 1.2)");
    });
}
