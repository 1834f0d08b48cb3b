// A fetch of fifty waiting messages (each journalled, a viewer started and waited for on its
// own bus name, the record poked, the read count written back) beside fifty minimal Qt label
// windows started one after another, each waited for until it is painted. Both leave their
// windows open until the round ends, as the notes stay open.
#include "RatioReporter.h"
#include "TestEnv.h"
#include "TestOffice.h"
#include "viewer/PrivateBus.h"

#include "client/ClientState.h"
#include "client/NoteDelivery.h"
#include "client/Receiving.h"
#include "client/Delivery.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/NoteJournal.h"
#include "common/UserRecord.h"
#include "common/Utilities.h"
#include "platform/bus/Dde.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <memory>
#include <vector>

using namespace platform;

namespace {

constexpr int Notes = 50;

// Polls `done` about every half millisecond, handling this process's events in between, until it
// holds or `ms` have passed. The condition is tested before the deadline, so one that already
// holds succeeds even with a limit of 0.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
    return true;
}

// One user, SMITH, on S:\OFFICE\; the kit (viewer and pictures) as the program directory.
void SetUpOffice(TestEnv& env, ClientState& client)
{
    const TestOffice office(env,
                            {{QStringLiteral("SMITH"), UserInUse, QStringLiteral("SMIT0001.LMI")}});
    env.mapDrive('K', QStringLiteral(VANTAMSG_KIT_DIR));
    ClientSettings& settings = client.Settings;
    settings.ServerDir = office.dir();
    settings.ProgramDir = QStringLiteral("K:\\");
    settings.UserName = QStringLiteral("Smith");
    settings.DisplayOnReceipt = true;
    settings.NotifyOnReceipt = false;
    client.Users.OwnUserTemplate.name = FixedField(QStringLiteral("SMITH"), UserNameWidth);
    client.Users.KnownUserCount = LoadKnownUsers(client.Users, settings).value_or(-1);
}

// Ends the round's viewers and empties the journal.
void CloseAllNotes()
{
    for (const NoteEntry& e : Journal::Scan().entries) {
        // Only a positive number may reach `kill`: 0 would signal this process's own group, and a
        // negative number another group or nearly everything.
        if (e.viewer > 0)
            ::kill(pid_t(e.viewer), SIGKILL);
        Journal::Remove(e.name);
    }
    // A killed viewer's bus name can outlive the `kill` call for a moment. The next round numbers
    // its notes from the start again, so the names message1 to message50 have to be free first.
    WaitFor([] {
        for (int n = 1; n <= Notes; ++n)
            if (DdeLink::TopicAnswers(QStringLiteral("Lumeta"), QStringLiteral("message%1").arg(n)))
                return false;
        return true;
    });
}

void BM_FetchFiftyNotes(benchmark::State& state)
{
    TestEnv env;
    ClientState client;
    SetUpOffice(env, client);
    for (auto _ : state) {
        state.PauseTiming();
        client.ViewerCounter = 0;
        // The count of notes shown below tells a send that failed.
        for (int n = 1; n <= Notes; ++n)
            static_cast<void>(SendToUser(
                client, 0,
                QStringLiteral("info@@SMITH@@Brown@@@@@@19-12-2026@@9:05@@@@Note %1@@").arg(n)));
        state.ResumeTiming();
        FetchToJournal(client, OpenErrorBox);
        state.PauseTiming();
        const int shown = Journal::Count();
        CloseAllNotes();
        if (shown != Notes || !env.ui()->boxes.isEmpty()) {
            state.SkipWithError("the fetch did not show every note");
            break;
        }
        state.ResumeTiming();
    }
    client.Users.UserListFile.Close();
}
BENCHMARK(BM_FetchFiftyNotes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FiftyLabelWindows(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> windows;
        bool shown = true;
        // Stops at the first window that fails, instead of waiting up to ten seconds for each of
        // the rest.
        for (int n = 0; n < Notes && shown; ++n) {
            auto p = std::make_unique<QProcess>();
            p->setProgram(QStringLiteral(BASELINE_PROGRAM));
            p->setArguments({QStringLiteral("text")});
            p->setStandardInputFile(QProcess::nullDevice());
            p->start();
            // The label program reports its window with the line "shown". Waiting for it before
            // the next start keeps the windows strictly one after another, like the notes of a
            // fetch.
            shown = p->waitForStarted(10000) && p->waitForReadyRead(10000)
                    && p->readLine().trimmed() == "shown";
            // A process that failed is kept as well, so that the loop below ends it too.
            windows.push_back(std::move(p));
        }
        state.PauseTiming();
        for (auto& p : windows) {
            p->kill();
            // The vector is destroyed after the timing resumes. Waiting here, while it is paused,
            // keeps the end of the processes out of the measured time.
            p->waitForFinished(3000);
        }
        if (!shown) {
            state.SkipWithError("a label window was not shown");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FiftyLabelWindows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the application object is made; without a session no benchmark runs.
    if (!StartBenchmarkSession())
        return 1;
    QCoreApplication app(argc, argv);
    return RunWithRatios(argc, argv, [](const RatioReporter& r) {
        r.ratio("50-note fetch", "BM_FetchFiftyNotes/iterations:3/real_time",
                "BM_FiftyLabelWindows/iterations:3/real_time", "(goal 1.30)");
    });
}
