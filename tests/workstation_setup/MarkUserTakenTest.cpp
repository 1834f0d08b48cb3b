/*
 * Checks how MarkUserTaken claims a chosen name: it marks the user in two server files, adds an
 * entry to the shared list VMShare.ini and calls back to write the workstation's configuration.
 * The callback runs when the name is already marked, so a failure there or later has to be undone.
 * The tests put a choice into the state with choose, call MarkUserTaken directly or through mark,
 * then compare records, shared list, boxes and SetupEnded. Rivals are played by a LockHolder or by
 * forked children that wait on a pipe for a common start.
 */
#include "WorkstationFixture.h"

#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/files/Profile.h"
#include "platform/runtime/Text.h"
#include "workstation_setup/MarkUserTaken.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"

#include "LockHolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

class MarkUserTakenTest : public WorkstationFixture {
protected:
    void SetUp() override
    {
        WorkstationFixture::SetUp();
        makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAdded}});
        state.ServerPath = QString::fromLatin1(Server);
    }
    // Leaves the state as a finished selection would: record number counted from 1, name padded to
    // its fixed width, and the flag set.
    void choose(int record, const char* name)
    {
        state.ChosenUserNumber = int16_t(record);
        state.ChosenUserName = FixedField(QString::fromLatin1(name), UserNameWidth);
        state.UserChosen = true;
    }
    // What the installation makes of MarkUserTaken: its value, or Failed for its failure.
    enum class Mark { Marked, NameInUse, ConfigFailed, Failed };
    // MarkUserTaken with a configuration writer that counts its calls; its failure and a name
    // in use are shown as the installation shows them (the routine itself shows nothing).
    Mark mark(bool configWritten = true)
    {
        // The count is taken before the call, so boxes from earlier steps do not disturb the check
        // that the routine shows none itself.
        const qsizetype shownBefore = env.ui()->boxes.size();
        const Result<MarkResult> marked = MarkUserTaken(state, [this, configWritten] {
            ++configWrites;
            return configWritten;
        });
        EXPECT_EQ(env.ui()->boxes.size(), shownBefore) << "MarkUserTaken shows nothing itself";
        if (!marked.ok()) {
            ShowSetupFailure(marked.error());
            return Mark::Failed;
        }
        switch (marked.value()) {
        case MarkResult::Marked: return Mark::Marked;
        case MarkResult::NameInUse:
            ShowSetupFailure(NameInUse(state.ChosenUserName));
            return Mark::NameInUse;
        case MarkResult::ConfigFailed: return Mark::ConfigFailed;
        }
        // Reached when the value is none of the three cases above, and then reported as a failure.
        return Mark::Failed;
    }
    // Counts across all calls of mark within one test, so a later check includes the earlier
    // calls.
    int configWrites = 0;
    // Forks a child that runs `body` and ends with its result as exit status.
    static pid_t fork_child(const std::function<int()>& body)
    {
        // The child gets a copy of the fixture, so its changes to the state stay its own; just the
        // files are shared. It leaves through _exit, which skips destructors and exit handlers
        // that would otherwise clean up what the parent still uses.
        const pid_t pid = fork();
        if (pid == 0)
            _exit(body());
        return pid;
    }
    static int wait_child(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status and gives -1, which cannot be mistaken for
        // a result of body.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(MarkUserTakenTest, MarksBothFilesAndListsTheWorkstations)
{
    choose(2, "John Smith");
    ASSERT_EQ(mark(), Mark::Marked);
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_EQ(vantaRecord(2).status, UserAssigned);
    EXPECT_EQ(userRecord(1).status, UserAdded);
    EXPECT_EQ(vantaRecord(1).status, UserAdded);
    EXPECT_EQ(userRecord(2).trimmedName(), "John Smith") << "the rest of the record is kept";
    EXPECT_EQ(vantaRecord(2).text.trimmed(), "Out");
    // The first workstation on a new server: NoUsers from -1 to 0, with the conversion's blank.
    EXPECT_TRUE(sharedList().contains("NoUsers= 0")) << qPrintable(sharedList());
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2")) << qPrintable(sharedList());
    EXPECT_TRUE(boxes().isEmpty());

    choose(1, "Ann Brown");
    ASSERT_EQ(mark(), Mark::Marked);
    // NoUsers holds the highest key, not the number of entries: -1 for none, 0 after John Smith, 1
    // after Ann Brown.
    EXPECT_TRUE(sharedList().contains("NoUsers= 1")) << qPrintable(sharedList());
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2"));
    EXPECT_TRUE(sharedList().contains("User1=Ann Brown, 1"));
    EXPECT_LT(sharedList().indexOf("NoUsers"), sharedList().indexOf("User0"));
}

// A shared list far larger than any office's (damaged or planted) is neither read nor written:
// the setup says why, marks nothing and writes no configuration, so the name stays free.
TEST_F(MarkUserTakenTest, ASharedListTooLargeEndsTheSetupWithTheNameStillFree)
{
    const QString host = env.hostPath(QString::fromLatin1(Server) + QStringLiteral("VMShare.ini"));
    // Truncate can also lengthen a file, which makes it one byte larger than the limit without
    // writing the data.
    ASSERT_EQ(::truncate(QFile::encodeName(host).constData(), MaxProfileSize + 1), 0);
    choose(2, "John Smith");
    EXPECT_EQ(mark(), Mark::Failed);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral(
                           "User Setup Error|H:\\VANTAMSG\\VMShare.ini is larger than 16 MB and is "
                           "not read; no user was set up.\rPlease consult your system "
                           "Administrator.")});
    EXPECT_TRUE(state.SetupEnded);
    EXPECT_EQ(configWrites, 0);
    EXPECT_EQ(userRecord(2).status, UserAdded);
    EXPECT_EQ(vantaRecord(2).status, UserAdded);
    // The unchanged size shows that the list was not rewritten either.
    EXPECT_EQ(QFileInfo(host).size(), MaxProfileSize + 1);
}

TEST_F(MarkUserTakenTest, ANameTakenMeanwhileIsNotMarkedAgain)
{
    // Each of these three statuses means the name is not free, a deleted user included. The status
    // found must be left as it is.
    for (int16_t status : {UserAssigned, UserInUse, UserDeleted}) {
        setStatus(2, status);
        env.ui()->clear();
        choose(2, "John Smith");
        EXPECT_EQ(mark(), Mark::NameInUse) << status;
        EXPECT_EQ(boxes(),
                  QStringList{"Select Error|User Name John Smith                Already in use"});
        EXPECT_EQ(userRecord(2).status, status);
        // The second file still says added, because setStatus changed the user list alone; the
        // refusal must not touch it.
        EXPECT_EQ(vantaRecord(2).status, UserAdded);
        EXPECT_FALSE(sharedList().contains("User0"));
        // A taken name does not end the setup, since the person may choose another one.
        EXPECT_FALSE(state.SetupEnded);
    }
}

TEST_F(MarkUserTakenTest, ARecordLockedForGoodEndsTheInstallation)
{
    LockHolder other([] {
        // Being static, the file object outlives the lambda, and the lock on record 2 stays held
        // while the test runs.
        static RandomFile f;
        f.Open(QString::fromLatin1(Server) + "LUMETA.LMF", UserRecordSize);
        f.Lock(2);
    });
    ASSERT_TRUE(other.ok());
    choose(2, "John Smith");
    EXPECT_EQ(mark(), Mark::Failed);
    EXPECT_EQ(boxes(), QStringList{"User Setup Error|Error Setting User Status"});
    // A lock that is not released ends the setup, unlike a name in use.
    EXPECT_TRUE(state.SetupEnded);
    EXPECT_EQ(userRecord(2).status, UserAdded);
    EXPECT_FALSE(sharedList().contains("User0"));
}

TEST_F(MarkUserTakenTest, ALockHeldBrieflyIsWaitedFor)
{
    LockHolder holder([] {
        static RandomFile f;
        f.Open(QString::fromLatin1(Server) + "LUMETA.LMF", UserRecordSize);
        f.Lock(2);
    });
    ASSERT_TRUE(holder.ok());
    // The other workstation lets go once the first try has been refused: the retry after it
    // finds the record free, whatever the machine's pace.
    FirstRetry released([&holder] { holder.release(); });
    choose(2, "John Smith");
    EXPECT_EQ(mark(), Mark::Marked);
    // Exactly one retry proves that the lock did get in the way; with 0 the test would have passed
    // without any waiting.
    EXPECT_EQ(FirstRetry::seen(), 1) << "refused once, then marked";
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(MarkUserTakenTest, OfTwoWorkstationsChoosingOneNameOnlyOneGetsIt)
{
    // Which workstation wins depends on timing, so the race is run five times, each on a freshly
    // made server.
    for (int round = 0; round < 5; ++round) {
        makeServer({{"Ann Brown", UserAdded}, {"John Smith", UserAdded}});
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        // Each workstation's configuration is a file of its own on C:.
        auto workstation = [&](const char* config) {
            char c;
            // Both children block here until the parent writes, so they start together and not in
            // the order of the forks. The 9 marks a broken start and would fail the comparison of
            // the results below.
            if (read(go[0], &c, 1) != 1)
                return 9;
            choose(2, "John Smith");
            const Result<MarkResult> result = MarkUserTaken(state, [&] {
                env.writeFile(QString::fromLatin1(config), "UserId=John Smith");
                return true;
            });
            if (!result.ok())
                return 2;
            switch (result.value()) {
            case MarkResult::Marked: return 0;
            case MarkResult::NameInUse: return 1;
            default: return 2;
            }
        };
        const pid_t a = fork_child([&] { return workstation("C:\\A.INI"); });
        const pid_t b = fork_child([&] { return workstation("C:\\B.INI"); });
        // One byte for each child; a single byte would leave one of them waiting for good.
        ASSERT_EQ(write(go[1], "xy", 2), 2);
        const int ra = wait_child(a), rb = wait_child(b);
        close(go[0]);
        close(go[1]);
        // The smaller result must be 0 and the larger 1: one child marked the name and the other
        // found it in use, whichever of them came first.
        EXPECT_EQ(std::min(ra, rb), 0) << "round " << round;
        EXPECT_EQ(std::max(ra, rb), 1) << "round " << round;
        // The loser's configuration was never written.
        EXPECT_EQ(env.exists("C:\\A.INI"), ra == 0) << "round " << round;
        EXPECT_EQ(env.exists("C:\\B.INI"), rb == 0) << "round " << round;
        // Files left here would make the existence checks of the next round wrong.
        for (const char* config : {"C:\\A.INI", "C:\\B.INI"})
            if (env.exists(config))
                Kill(config);
        EXPECT_TRUE(sharedList().contains("User0=John Smith, 2"));
        EXPECT_FALSE(sharedList().contains("User1")) << qPrintable(sharedList());
    }
}

TEST_F(MarkUserTakenTest, TheConfigurationIsWrittenOnlyForANameThatIsOurs)
{
    setStatus(2, UserAssigned);
    choose(2, "John Smith");
    EXPECT_EQ(mark(), Mark::NameInUse);
    EXPECT_EQ(configWrites, 0);

    // A configuration that cannot be written gives the name back.
    env.ui()->clear();
    choose(1, "Ann Brown");
    EXPECT_EQ(mark(false), Mark::ConfigFailed);
    // Still 1 after two calls: the refused name did not reach the writer, and the free one did.
    EXPECT_EQ(configWrites, 1);
    EXPECT_EQ(userRecord(1).status, UserAdded);
    EXPECT_EQ(vantaRecord(1).status, UserAdded);
    EXPECT_FALSE(sharedList().contains("User0"));
    EXPECT_TRUE(boxes().isEmpty());
    // A failed configuration is reported by its own value, ConfigFailed, and leaves SetupEnded
    // alone as long as the name could be given back.
    EXPECT_FALSE(state.SetupEnded);
}

// A name that cannot be given back is not said to be free: the installation ends as after any
// failed status write.
TEST_F(MarkUserTakenTest, ANameThatCannotBeGivenBackIsAFailedStatusWrite)
{
    const QString list = env.hostPath(QString::fromLatin1(Server) + "LUMETA.LMF");
    const QString away = env.scratch() + "/LUMETA.LMF";
    choose(2, "John Smith");
    // The configuration fails while the user list is out of reach (a FIFO in its place).
    const Result<MarkResult> result = MarkUserTaken(state, [&] {
        // At this point the name is already marked. Moving the list away makes the attempt to give
        // it back fail, while the real records stay intact for the checks at the end.
        EXPECT_TRUE(QFile::rename(list, away));
        EXPECT_EQ(::mkfifo(QFile::encodeName(list).constData(), 0666), 0);
        return false;
    });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, QStringLiteral("Error Setting User Status"));
    EXPECT_EQ(result.error().title, QStringLiteral("User Setup Error"));
    EXPECT_TRUE(boxes().isEmpty()) << "the routine shows nothing; its front does";
    EXPECT_TRUE(state.SetupEnded);
    // The FIFO has to go and the real list has to return before userRecord can read it.
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QFile::rename(away, list));
    // The mark made before the callback is still there, which is why the result is a failure and
    // not ConfigFailed.
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_FALSE(sharedList().contains("User0"));
}

// A name left taken by a failed installation would be "Already in use" for every later one.
TEST_F(MarkUserTakenTest, AFailedStatusWriteGivesTheNameBack)
{
    const QString shared = env.hostPath(QString::fromLatin1(Server) + "VMShare.ini");
    // The content is kept to show later that the failed attempt left the shared list unchanged
    // byte for byte.
    const QByteArray list = env.readFile(QString::fromLatin1(Server) + "VMShare.ini");
    // Marked read-only: refused to every account, root too.
    ASSERT_TRUE(QFile::setPermissions(shared, QFile::ReadOwner | QFile::ReadGroup));
    choose(2, "John Smith");
    EXPECT_EQ(mark(), Mark::Failed);
    EXPECT_EQ(boxes(), QStringList{"User Setup Error|Error Setting User Status"});
    EXPECT_TRUE(state.SetupEnded);
    // Both files had to be set back: the shared list is where this attempt fails, and neither
    // record may stay assigned.
    EXPECT_EQ(userRecord(2).status, UserAdded);
    EXPECT_EQ(vantaRecord(2).status, UserAdded);
    EXPECT_EQ(vantaRecord(2).text.trimmed(), "Out") << "the rest of the record is kept";
    EXPECT_EQ(env.readFile(QString::fromLatin1(Server) + "VMShare.ini"), list);

    // The next attempt gets the name.
    ASSERT_TRUE(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner));
    env.ui()->clear();
    // The flag is reset by hand, as a new run of the setup would start without it.
    state.SetupEnded = false;
    EXPECT_EQ(mark(), Mark::Marked);
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_EQ(vantaRecord(2).status, UserAssigned);
}

TEST_F(MarkUserTakenTest, AKeyBeyondTheCountIsNeverOverwritten)
{
    // Left by a writer that raced without the guard: NoUsers says -1, User0 exists.
    WritePrivateProfileString("Users List", "User0", "Ann Brown, 1",
                              QString::fromLatin1(Server) + "VMShare.ini");
    choose(2, "John Smith");
    // The count of -1 would lead to key User0, but that key is taken, so the entry moves on to
    // User1 and NoUsers becomes 1.
    ASSERT_EQ(mark(), Mark::Marked);
    EXPECT_TRUE(sharedList().contains("User0=Ann Brown, 1"));
    EXPECT_TRUE(sharedList().contains("User1=John Smith, 2")) << qPrintable(sharedList());
    EXPECT_TRUE(sharedList().contains("NoUsers= 1")) << qPrintable(sharedList());
}

TEST_F(MarkUserTakenTest, SimultaneousInstallationsEachGetAKeyOfTheirOwn)
{
    constexpr int N = 8;
    QList<ServerUser> users;
    QList<QByteArray> names;
    for (int i = 0; i < N; ++i)
        names << "User " + QByteArray::number(i + 1);
    // Names and records run in step: "User 1" is record 1, up to "User 8" as record 8.
    for (const QByteArray& n : names)
        users << ServerUser{n.constData(), UserAdded};
    makeServer(users);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    QList<pid_t> children;
    for (int i = 0; i < N; ++i) {
        children << fork_child([&, i] {
            char c;
            if (read(go[0], &c, 1) != 1)
                return 9;
            choose(i + 1, names[i].constData());
            // A failed check inside a child is not seen by the parent's test, so the outcome
            // travels as the exit status.
            return mark() == Mark::Marked ? 0 : 1;
        });
    }
    // The N bytes are written once all children exist, one for each, so that they compete for the
    // shared list at the same time.
    ASSERT_EQ(write(go[1], QByteArray(N, 'x').constData(), N), N);
    for (pid_t child : children)
        EXPECT_EQ(wait_child(child), 0);
    close(go[0]);
    close(go[1]);

    const QString list = QString::fromLatin1(Server) + "VMShare.ini";
    QString buffer(50, QChar(0));
    GetPrivateProfileString("Users List", "NoUsers", QString(), buffer, 50, list);
    // Eight entries use the keys User0 to User7, so the count must read 7. Val accepts the blank
    // in front of the number.
    EXPECT_EQ(Val(buffer), N - 1) << qPrintable(sharedList());
    QStringList listed;
    for (int k = 0; k < N; ++k) {
        QString entry(50, QChar(0));
        const int length = GetPrivateProfileString("Users List", "User" + QString::number(k),
                                                   QString(), entry, 50, list);
        // The buffer is 50 characters long, and just the returned length belongs to the entry.
        listed << entry.left(length);
    }
    EXPECT_FALSE(sharedList().contains(QStringLiteral("User%1=").arg(N)));
    // The children finish in any order, so who holds which key varies. Both lists are sorted and
    // compared as sets of entries; a lost or doubled entry would still show.
    listed.sort();
    QStringList expected;
    for (int i = 0; i < N; ++i)
        expected << QString::fromLatin1(names[i]) + ", " + QString::number(i + 1);
    expected.sort();
    EXPECT_EQ(listed, expected) << qPrintable(sharedList());
    for (int i = 1; i <= N; ++i) {
        // The list alone would not prove the marking, so the status is checked in both files for
        // each user.
        EXPECT_EQ(userRecord(i).status, UserAssigned);
        EXPECT_EQ(vantaRecord(i).status, UserAssigned);
    }
}

}  // namespace
