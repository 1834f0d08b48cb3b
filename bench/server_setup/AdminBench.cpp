// One add of a user through the Setup Users routines on a list of 10,000 users against the
// same add on a list of 10: an add reads only what others added since, never the whole list.
#include "TestEnv.h"
#include "TestOffice.h"
#include "bench/RatioReporter.h"

#include "common/Constants.h"
#include "common/UserRecord.h"
#include "server_setup/AdminButtons.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/UserAdministration.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

const QString Server = QStringLiteral("H:\\VANTAMSG\\");

void AddUsers(benchmark::State& state, int existing)
{
    TestEnv env;
    env.mapDrive('H');
    if (!CreateServerFiles(Server).ok())
        state.SkipWithError("no server directory");
    QList<OfficeUser> users;
    for (int r = 1; r <= existing; ++r)
        users << OfficeUser{QStringLiteral("Existing %1").arg(r),
                            UserAdded,
                            QStringLiteral("Exis%1.LMI").arg(r - 1, 4, 10, QLatin1Char('0')),
                            0,
                            0,
                            true};
    const TestOffice office(env, users, {Server});
    UserAdministration window;
    if (!window.Open(Server).ok())
        state.SkipWithError("the window did not open");
    int n = 0;
    for (auto _ : state) {
        if (!UserAddBut(window, QStringLiteral("New %1").arg(++n)).ok())
            state.SkipWithError("an add failed");
        if (existing + n >= 32000) {  // record numbers are 16-bit
            state.PauseTiming();
            window.Close();
            const TestOffice again(env, users, {Server});
            if (!window.Open(Server).ok())
                state.SkipWithError("the window did not open again");
            state.ResumeTiming();
        }
    }
}

void BM_AddUser_LargeList(benchmark::State& state) { AddUsers(state, 10000); }
void BM_AddUser_SmallList(benchmark::State& state) { AddUsers(state, 10); }
// The fixed count becomes part of the benchmark's name ("/iterations:500"), and main looks the
// results up by that full name, so a new count has to be entered there too.
BENCHMARK(BM_AddUser_LargeList)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_AddUser_SmallList)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.ratio("add at 10,000 users", "BM_AddUser_LargeList/iterations:500",
                       "BM_AddUser_SmallList/iterations:500",
                       "(against an add at 10 users; aim: near 1)");
    });
}
