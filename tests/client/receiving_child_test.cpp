// The helper processes of the cross-process tests: this program started again with
// KIVORA_TEST_CHILD naming the role. In an ordinary run the test only skips.
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/NoteDelivery.h"
#include "common/NoteJournal.h"

#include <QFile>
#include <QHash>
#include "platform/runtime/Ui.h"

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

using namespace platform;

namespace {

// BROWN's client sending "m1" ... "m<count>" to record r through the client's own sender,
// never letting 40 or more wait unread.
int RunSender(int count, int r)
{
    // A refusal's box is kept, not waited on.
    SeamChange uiSeam(&Seams::ui, std::make_shared<RecordingUi>());
    ClientState state;
    state.Settings.ServerDir = OfficeDir;
    state.Settings.UserName = QStringLiteral("Brown");
    state.Users.OwnUserTemplate.name = FixedField(QStringLiteral("BROWN"), UserNameWidth);
    state.Users.KnownUserCount = LoadKnownUsers(state.Users, state.Settings).value_or(-1);
    if (state.Users.KnownUserCount < 1)
        return 4;
    for (int i = 1; i <= count; ++i) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QByteArray b;
            state.Users.UserListFile.Get(r, b);
            if (UnreadCount(UserRecord::fromBytes(b)) < 40)
                break;
            if (waited.elapsed() > 30000)
                return 2;
            ShortPause();
        }
        // A text that would run into one still unread is refused until the reader has
        // fetched it; the sender tries again, as a person told "try later" would.
        while (TestOffice::SendToRecord(state, r, QStringLiteral("m%1").arg(i)) != Sent::Ok) {
            if (waited.elapsed() > 30000)
                return 3;
            ShortPause();
        }
    }
    return 0;
}

// Ends the viewer of the newest journal entry and waits until it has let the entry go (its
// main thread may show as a zombie while other threads still hold its files).
void KillNewestViewer()
{
    const QList<NoteEntry> entries = Journal::Scan().entries;
    if (entries.isEmpty())
        return;
    const pid_t pid = pid_t(entries.last().viewer);
    if (pid <= 0)
        return;  // never the whole process group
    ::kill(pid, SIGKILL);
    const QString name = entries.last().name;
    WaitUntil([&] { return !Journal::IsShown(name); });
}

// A client's fetch with the real viewers, its own process ended at the step `clientStep` and
// the newest viewer killed at `viewerStep` (either may be empty, either may name its pass as
// "step@2"); says where it ended.
int RunFetchUntil(const QString& clientStep, const QString& viewerStep)
{
    EnsureApplication();
    // A box is printed, not waited on.
    SeamChange uiSeam(&Seams::ui, std::make_shared<ConsoleUi>());
    ClientState state;
    state.Settings.ServerDir = OfficeDir;
    state.Settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
    state.Settings.UserName = QStringLiteral("Smith");
    state.Settings.MaxRetries = DefaultMaxRetries;
    state.Settings.BeepOnReceipt = false;
    state.Settings.DisplayOnReceipt = false;
    state.Users.OwnUserTemplate = UserRecord();
    state.Users.OwnUserTemplate.name = FixedField(QStringLiteral("SMITH"), UserNameWidth);
    state.Users.KnownUserCount = LoadKnownUsers(state.Users, state.Settings).value_or(-1);
    // "step" or "step@N": at the step of the N-th pass that reaches it (the first by default).
    auto at = [](const QString& point, const char* step, QHash<QString, int>& seen) {
        const QString name = point.section(QLatin1Char('@'), 0, 0);
        const int pass =
            point.contains(QLatin1Char('@')) ? point.section(QLatin1Char('@'), 1).toInt() : 1;
        return name == QLatin1String(step) && ++seen[name] == pass;
    };
    QHash<QString, int> viewerSeen, clientSeen;
    SeamChange fetchSteps(&Seams::step, [&](const char* step) {
        if (!viewerStep.isEmpty() && at(viewerStep, step, viewerSeen))
            KillNewestViewer();
        if (!clientStep.isEmpty() && at(clientStep, step, clientSeen)) {
            std::cout << "at " << step << std::endl;
            std::_Exit(9);
        }
    });
    FetchToJournal(state, OpenErrorBox);
    std::cout << "done" << std::endl;
    return 0;
}

}  // namespace

TEST(ReceivingChildProcess, Run)
{
    const char* role = std::getenv("KIVORA_TEST_CHILD");
    if (!role)
        GTEST_SKIP() << "runs only as the helper process of a cross-process test";
    const QStringList args =
        QString::fromLocal8Bit(std::getenv("KIVORA_TEST_ARGS")).split(QLatin1Char(';'));
    int rc = 1;
    if (QLatin1String(role) == QLatin1String("sender"))
        rc = RunSender(args.value(0).toInt(), args.value(1).toInt());
    else if (QLatin1String(role) == QLatin1String("fetch-until"))
        rc = RunFetchUntil(args.value(0), args.value(1));
    std::fflush(nullptr);
    std::_Exit(rc);
}
