// The client at 10,000 users: Poll New Users taking 1,000 users added since the start against
// one read of the shared INI file (which parses the whole file), and the start to a shown
// window against the same start at 10 users.
#include "TestEnv.h"
#include "TestOffice.h"
#include "bench/RatioReporter.h"

#include "client/ClientState.h"
#include "client/Receiving.h"
#include "client/posend.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserRecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QThread>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString Server = QStringLiteral("H:\\VANTAMSG\\");
constexpr int LargeOffice = 10000;
constexpr int NewUsers = 1000;

// An office of `users` users, the own user SMITH first, each listed in VMShare.ini.
QList<OfficeUser> Users(int users)
{
    QList<OfficeUser> table;
    for (int r = 1; r <= users; ++r)
        table << OfficeUser{r == 1 ? QStringLiteral("SMITH") : QStringLiteral("User %1").arg(r),
                            UserAssigned,
                            {},
                            0,
                            0,
                            true};
    return table;
}

struct Office {
    TestEnv env;
    TestOffice files;
    ClientState client;
    explicit Office(int users) : files(env, Users(users), {Server, false, SharedList::Everyone})
    {
        client.Settings.ServerDir = Server;
        client.Settings.UserName = QStringLiteral("Smith");
        client.Users.OwnUserTemplate.name = FixedField(QStringLiteral("SMITH"), UserNameWidth);
    }
    // As when an administrator has just changed VMShare.ini: a new modification time, some
    // time before the client reads it.
    void changeSharedFile(int n)
    {
        const QByteArray host =
            QFile::encodeName(env.hostPath(Server + QLatin1String(SharedConfigFile)));
        struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000 - n, 0}};
        ::utimensat(AT_FDCWD, host.constData(), times, 0);
        QThread::msleep(10);
    }
};

void BM_PollNewUsers(benchmark::State& state)
{
    Office office(LargeOffice);
    ClientState& client = office.client;
    if (LoadKnownUsers(client.Users, client.Settings).value_or(-1) != LargeOffice - 1
        || CountListedUsers(Server) != LargeOffice - 1)
        state.SkipWithError("the office did not load");
    const int16_t known = client.Users.KnownUserCount;
    int taken = 0, n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        office.changeSharedFile(++n);
        client.ListedUserKeys = int16_t(LargeOffice - 1 - NewUsers);
        client.Users.KnownUserCount = int16_t(known - NewUsers);
        taken = 0;
        state.ResumeTiming();
        if (!PollNewUsersWith(client, [&taken](const QString&) { ++taken; }).ok()) {
            state.SkipWithError("the poll failed");
            break;
        }
    }
    if (taken != NewUsers)
        state.SkipWithError("the poll did not take every new user");
}

// The baseline: one key of the file as it was just changed, that is one parse of it.
void BM_ReadSharedFile(benchmark::State& state)
{
    Office office(LargeOffice);
    int n = 0, listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        office.changeSharedFile(++n);
        state.ResumeTiming();
        listed = ListedUsers(Server).count();
    }
    if (listed != LargeOffice - 1)
        state.SkipWithError("the file was not read");
}

// Until the main window has painted once.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        painted = painted || e->type() == QEvent::Paint;
        return false;
    }
};

// The client's start once its settings are read: the main window made, the user list loaded
// and shown in the receiver list, the window shown and painted.
void BM_ClientStart(benchmark::State& state)
{
    Office office(int(state.range(0)));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        office.changeSharedFile(++n);  // read as a process that starts reads it: anew
        state.ResumeTiming();
        auto w = std::make_unique<posend>(office.client);
        FirstPaint paint;
        w->installEventFilter(&paint);
        if (!w->InitMainWindow()) {
            state.SkipWithError("the client did not start");
            break;
        }
        w->show();
        while (!paint.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        w->CloseMainWindow();
        w.reset();
        QCoreApplication::processEvents();
        // A process that starts has no user table yet to free.
        office.client.Users.KnownUsers = {};
        office.client.Users.KnownUserCount = 0;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PollNewUsers)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_ClientStart)
    ->Arg(10)
    ->Arg(LargeOffice)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->MinTime(0.3);
BENCHMARK(BM_ReadSharedFile)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.ratio("poll of 1,000 new", "BM_PollNewUsers/iterations:20/repeats:3",
                       "BM_ReadSharedFile/iterations:20/repeats:3",
                       "(at 10,000 users, against one parse of VMShare.ini; aim: at most 2)");
        reporter.ratio("client start", "BM_ClientStart/10000/min_time:0.300/repeats:5",
                       "BM_ClientStart/10/min_time:0.300/repeats:5",
                       "(to a painted window at 10,000 users, against 10 users; aim: at most 1.5)");
    });
}
