// The quick check between the timer's ticks: a message sent while the client waits is fetched
// without a tick, QuickCheck=0 leaves it to the tick, a locked or damaged record is tried again
// at the next check without a box, a check writes nothing to the share, and the settings that
// control it.
#include "CategoryWarnings.h"
#include "ClientOffice.h"
#include "LockHolder.h"
#include "RecordingViewers.h"
#include "WaitUntil.h"
#include "receiving_fixture.h"

#include "client/ClientSettings.h"
#include "client/QuickCheck.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QTimer>

using namespace platform;

namespace {

// The warnings of vantamsg.receive while it lives.
struct ReceiveLog : CategoryWarnings {
    ReceiveLog() : CategoryWarnings("vantamsg.receive") {}
};

// Runs the window's events until `count` more checks have been made.
bool ChecksPass(const posend& w, int count)
{
    // The target counts from the checks already made, so an earlier check cannot satisfy it. With
    // 4 done and a count of 3 it waits for 7; ">=" also accepts several checks finishing between
    // two looks.
    const int until = w.quickcheck->ChecksDone() + count;
    return WaitUntil([&] { return w.quickcheck->ChecksDone() >= until; });
}

// A window of BROWN (record 1) whose timer never fetches by itself, handing its notes to
// recording viewers.
struct WaitingClient {
    // Members are destroyed in reverse order: the window goes first, then the viewers, then the
    // office whose state and folders both were built on. Keep this order when adding members.
    ClientOffice office;
    std::unique_ptr<RecordingViewers> viewers;
    std::unique_ptr<posend> w;

    // `settings`: lines "Key=value" of [MessDispConfig].
    explicit WaitingClient(const QStringList& settings = {})
    {
        // An interval this long keeps the tick's own fetch away for the length of a test, so a
        // note that appears comes from the start or from the quick check.
        office.setConfig("MessDispConfig", "CheckMessage", "32767");
        // Split at the first "=" only: "QuickCheck=0" gives the key "QuickCheck" and the value
        // "0", and a value may itself hold a "=".
        for (const QString& line : settings)
            office.setConfig("MessDispConfig", line.section('=', 0, 0), line.section('=', 1));
        office.useSettings();
        // The keys have to be written before this call, and the call made before open(), because
        // the window is built on the state it fills.
        ReadDisplayConfig(office.state.Settings);
        viewers = std::make_unique<RecordingViewers>(office.env, office.programDir);
    }
    QStringList shown() const { return viewers->shown(); }
    // The window, once its fetch right after the start has run.
    bool open()
    {
        w = std::make_unique<posend>(office.state);
        if (!w->InitMainWindow())
            return false;
        w->StartChecking();
        bool started = false;
        // Set after StartChecking on purpose: zero timers run in the order they were set, so the
        // flag turns true only once those set before it have run.
        QTimer::singleShot(0, [&] { started = true; });  // after the window's own
        return WaitUntil([&] { return started; });
    }
};

TEST(QuickCheck, AMessageSentWhileTheClientWaitsIsFetchedWithoutATick)
{
    WaitingClient client;
    ASSERT_TRUE(client.open());
    ASSERT_TRUE(client.w->quickcheck->Active());
    // One check with nothing waiting comes first, so the notes sent below cannot be the work of
    // the fetch at the start.
    ASSERT_TRUE(ChecksPass(*client.w, 1));
    EXPECT_TRUE(client.shown().isEmpty());

    // Each note is awaited before the next is sent, so the second needs a check that sees the
    // count move once more.
    for (const char* text : {"m1", "m2"}) {
        ASSERT_EQ(client.office.deliver(1, QLatin1String(text)), Sent::Ok);
        ASSERT_TRUE(WaitUntil([&] { return client.shown().contains(QLatin1String(text)); }));
    }
    EXPECT_EQ(client.shown(), QStringList({"m1", "m2"}));
    EXPECT_EQ(client.office.record(1).readCount, 2);
    EXPECT_EQ(client.office.state.MinutesSincePoll, 0) << "no tick came";
    EXPECT_TRUE(client.office.env.ui()->boxes.isEmpty());
}

TEST(QuickCheck, NotesThatWaitedAreFetchedRightAfterTheStartWithTheCheckOnOrOff)
{
    for (const QStringList& settings : {QStringList(), QStringList{"QuickCheck=0"}}) {
        SCOPED_TRACE(settings.join(' ').toStdString());
        WaitingClient client(settings);
        // The note has to be stored before open() builds the window, so the user list is loaded
        // here by hand. An empty result becomes OwnUserUnknown and fails the comparison.
        ASSERT_EQ(LoadClientUserList(client.office.state).value_or(UserListLoad::OwnUserUnknown),
                  UserListLoad::Loaded);
        ASSERT_EQ(client.office.deliver(1, QStringLiteral("waited")), Sent::Ok);
        ASSERT_TRUE(client.open());
        EXPECT_TRUE(WaitUntil([&] { return client.shown() == QStringList{"waited"}; }))
            << client.shown().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(client.w->quickcheck->ChecksDone(), 0) << "not the check's doing";
    }
}

TEST(QuickCheck, TurnedOffTheMessageWaitsForTheTick)
{
    WaitingClient client({"QuickCheck=0", "QuickCheckSeconds=1"});
    ASSERT_TRUE(client.open());
    EXPECT_FALSE(client.w->quickcheck->Active());
    ASSERT_EQ(client.office.deliver(1, QStringLiteral("m1")), Sent::Ok);
    // Three check intervals pass with the events running: a check would have fetched.
    bool passed = false;
    QTimer::singleShot(3000, [&] { passed = true; });
    ASSERT_TRUE(WaitUntil([&] { return passed; }));
    EXPECT_TRUE(client.shown().isEmpty());
    EXPECT_EQ(client.w->quickcheck->ChecksDone(), 0);

    // Lowered from 32767 to 1, the interval is reached by a single tick made by hand, which shows
    // that the message was still waiting in the store.
    client.office.state.Settings.CheckInterval = 1;
    client.w->MessTimerTick();
    EXPECT_TRUE(WaitUntil([&] { return client.shown() == QStringList{"m1"}; }));
}

TEST(QuickCheck, AMessageNoViewerTookIsNotFetchedAgainUntilTheCountMoves)
{
    WaitingClient client;
    // No viewer program: the hand-off fails and says so in a box, once for each fetch.
    const QString viewer = client.office.env.hostPath(client.office.programDir + "lumeta.exe");
    const QString aside = viewer + QStringLiteral(".aside");
    // Moved away before the window opens, so the first hand-off already finds no program to start.
    ASSERT_TRUE(QFile::rename(viewer, aside));
    ASSERT_TRUE(client.open());
    const auto& boxes = client.office.env.ui()->boxes;
    ASSERT_EQ(client.office.deliver(1, QStringLiteral("m1")), Sent::Ok);
    ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }));
    ASSERT_TRUE(ChecksPass(*client.w, 3));
    EXPECT_EQ(boxes.size(), 1) << "one fetch, not one each check";
    EXPECT_EQ(client.office.record(1).readCount, 0) << "the message stays in the store";

    ASSERT_TRUE(QFile::rename(aside, viewer));
    // The second message moves the write count from 1 to 2, which sets off a new fetch. The read
    // count is still 0, so that fetch brings m1 as well as m2.
    ASSERT_EQ(client.office.deliver(1, QStringLiteral("m2")), Sent::Ok);
    ASSERT_TRUE(WaitUntil([&] { return client.shown().size() == 2; }));
    EXPECT_EQ(client.shown(), QStringList({"m1", "m2"}));
    EXPECT_EQ(client.office.record(1).readCount, 2);
}

TEST(QuickCheck, ALockedOrDamagedRecordIsTriedAgainAtTheNextCheckWithoutABox)
{
    struct Case {
        const char* what;
        std::function<std::function<void()>(ClientOffice&)> spoil;  // returns the repair
    };
    const Case cases[] = {
        {"locked",
         [](ClientOffice& office) -> std::function<void()> {
             const QString list = office.listPath();
             // Shared because std::function needs a copyable callable: the repair returned below
             // keeps the holder, and with it the lock, alive after this function ends.
             auto holder = std::make_shared<LockHolder>([list] {
                 // Static so that the file stays open when the lambda returns; a local one would
                 // be closed there and its lock dropped.
                 static RandomFile f;
                 f.Open(list, UserRecordSize);
                 f.Lock(1);
             });
             EXPECT_TRUE(holder->ok());
             return [holder] { holder->release(); };
         }},
        {"damaged",
         [](ClientOffice& office) -> std::function<void()> {
             // Read after the delivery, so it holds write count 1 and read count 0. A write count
             // of 60 is past slot 50 without the 1000 that marks a wrap; the repair puts back 1
             // and 0, and m1 can be fetched again.
             const UserRecord good = office.record(1);
             office.setCounts(1, 60, 0);
             return [&office, good] { office.setCounts(1, good.writeCount, good.readCount); };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitingClient client;
        ReceiveLog log;
        ASSERT_TRUE(client.open());
        ASSERT_TRUE(ChecksPass(*client.w, 1));
        // Stopped while the message is stored and the record spoiled, or a check in between could
        // fetch m1 from the good record. The first check after Start() then meets the spoiled one.
        client.w->quickcheck->Stop();
        ASSERT_EQ(client.office.deliver(1, QStringLiteral("m1")), Sent::Ok);
        const std::function<void()> repair = c.spoil(client.office);
        client.w->quickcheck->Start();
        ASSERT_TRUE(ChecksPass(*client.w, 3));
        EXPECT_TRUE(client.shown().isEmpty());
        EXPECT_TRUE(client.office.env.ui()->boxes.isEmpty());
        ASSERT_EQ(log.lines().size(), 1) << "logged once: " << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.lines()[0].startsWith("quick check: ")) << log.lines()[0].toStdString();

        repair();
        // Nothing is restarted here: the running check has to find the repaired record by itself.
        ASSERT_TRUE(WaitUntil([&] { return !client.shown().isEmpty(); }));
        EXPECT_EQ(client.shown(), QStringList{"m1"});
        EXPECT_TRUE(client.office.env.ui()->boxes.isEmpty());
    }
}

// Workstations with the old programs share the files: checks, also of a record that moved
// for another user, leave every file of the share as it was.
TEST(QuickCheck, ChecksWriteNothingToTheShare)
{
    WaitingClient client;
    ASSERT_TRUE(client.open());
    ASSERT_TRUE(ChecksPass(*client.w, 1));
    // Delivered before the first snapshot, so the sender's own writes belong to the state compared
    // against.
    ASSERT_EQ(client.office.deliver(2, QStringLiteral("for Smith")), Sent::Ok);
    const QString share = client.office.env.hostPath(client.office.serverDir);
    const auto files = [&] {
        // Content and modification time are both kept, so a rewrite with the same bytes shows too.
        // Comparing the maps also finds a file added or removed.
        QMap<QString, std::pair<QByteArray, QDateTime>> all;
        QDirIterator it(share, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            all[f.fileName()] = {f.readAll(), f.fileTime(QFileDevice::FileModificationTime)};
        }
        return all;
    };
    const auto before = files();
    // Guards against a wrong folder, where two empty snapshots would be equal and prove nothing.
    ASSERT_TRUE(before.contains(client.office.env.hostPath(client.office.listPath())));
    ASSERT_TRUE(ChecksPass(*client.w, 3));
    EXPECT_TRUE(client.shown().isEmpty());
    EXPECT_TRUE(files() == before) << "a file of the share was written";
}

TEST(QuickCheck, SettingsOutOfRangeOrStrangeGiveTheDefaultAndALogLine)
{
    struct Case {
        const char* lines;
        bool on;
        int seconds;
        bool logged;
    };
    // Seconds from 1 to 60 are accepted: 60 stands, while 61 and 0 fall back to 1 with a log line.
    // An empty value gives the default silently, and -1 counts as on.
    const Case cases[] = {
        {"", true, 1, false},
        {"QuickCheck=0\r\n", false, 1, false},
        {"QuickCheck=1\r\nQuickCheckSeconds=5\r\n", true, 5, false},
        {"QuickCheck=-1\r\nQuickCheckSeconds=60\r\n", true, 60, false},
        {"QuickCheckSeconds=\r\n", true, 1, false},
        {"QuickCheck=off\r\n", true, 1, true},
        {"QuickCheckSeconds=0\r\n", true, 1, true},
        {"QuickCheckSeconds=61\r\n", true, 1, true},
        {"QuickCheckSeconds=-3\r\n", true, 1, true},
        {"QuickCheckSeconds=2.5\r\n", true, 1, true},
        {"QuickCheckSeconds=ten\r\n", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ClientOffice office;
        office.useSettings();
        office.env.writeFile(office.programDir + "VantaMsg.ini",
                             QByteArray("[MessDispConfig]\r\n") + c.lines);
        // Made just before the read, so that only lines logged by ReadDisplayConfig are counted.
        ReceiveLog log;
        ReadDisplayConfig(office.state.Settings);
        EXPECT_EQ(office.state.Settings.QuickCheck, c.on);
        EXPECT_EQ(office.state.Settings.QuickCheckSeconds, c.seconds);
        ASSERT_EQ(log.lines().size(), c.logged ? 1 : 0) << log.lines().join('\n').toStdString();
        if (c.logged) {
            // The prefix stops at "Quick" because it has to fit both QuickCheck and
            // QuickCheckSeconds.
            EXPECT_TRUE(log.lines()[0].startsWith("VantaMsg.ini: [MessDispConfig] Quick"))
                << log.lines()[0].toStdString();
        }
    }

    // The interval is the timer's.
    WaitingClient client({"QuickCheckSeconds=7"});
    ASSERT_TRUE(client.open());
    EXPECT_EQ(client.w->quickcheck->IntervalMs(), 7000);
}

}  // namespace
