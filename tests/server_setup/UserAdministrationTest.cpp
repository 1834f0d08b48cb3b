// Adding and deleting users in both data files, on real files.
#include "LockHolder.h"
#include "ControlByName.h"
#include "ServerSetupFixture.h"

#include "common/Constants.h"
#include "common/MessageStore.h"
#include "common/UserLiveness.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"
#include "platform/runtime/RunError.h"
#include "platform/gui/ThreeD.h"
#include "server_setup/AdminButtons.h"
#include "server_setup/AdminForm.h"
#include "server_setup/MessageFileName.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/ServerSetupMessages.h"
#include "server_setup/UserAdministration.h"

#include <QRegularExpression>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>

using namespace platform;

namespace {

// Drives adding and deleting users through UserAddBut and UserDelBut and compares LUMETA.LMF and
// VANTA.VTF byte for byte afterwards. The fixture creates the server files and opens one
// UserAdministration on them; some tests add a second one, other processes or an AdminForm on the
// same directory. Record n of both files describes the same user, and the message file made for it
// carries the number n - 1. Deleting sets the status to 0 and leaves the record in place, so
// numbers keep growing. Two tests check the message file names without any files.
const QString ServerDirectory = QStringLiteral("H:\\VANTAMSG\\");
// Must stay below ServerDirectory: objects at this level are initialised in the order in which
// they are defined, and this one is built from it.
const QString UserList = ServerDirectory + QStringLiteral("LUMETA.LMF");
const QString VantaFile = ServerDirectory + QStringLiteral("VANTA.VTF");
const QString Messages = ServerDirectory + QStringLiteral("Message\\");

// The name as the 25-character field holds it. The delete list keeps the blanks, so a search for
// the bare name would find nothing.
QString Padded(const char* name)
{
    return QString::fromLatin1(name).leftJustified(25, QLatin1Char(' '));
}

}  // namespace

class UserAdministrationTest : public ServerSetupTest {
protected:
    // The base class maps H: and has to run first. CreateServerFiles comes before Open because it
    // also makes the Message directory, without which an add fails.
    void SetUp() override
    {
        ServerSetupTest::SetUp();
        ASSERT_TRUE(CreateServerFiles(ServerDirectory).ok());
        ASSERT_TRUE(admin.Open(ServerDirectory).ok());
    }
    // For users a test merely needs to have. It clears the boxes, so the counts that follow start
    // at zero. The ASSERT leaves just this helper; the calling test goes on.
    void add(const char* name)
    {
        ASSERT_TRUE(UserAddBut(admin, QString::fromLatin1(name)).ok()) << name;
        env.ui()->clear();
    }
    // Patches one 16-bit field of a record on disk.
    void patch(const QString& file, int offset, int value)
    {
        // Two bytes replace two bytes, so no later record moves. For the first record the status
        // lies at offset 31 in LUMETA.LMF (25 + 2 + 2 + 2) and at 157 in VANTA.VTF (2 + 25 + 2 +
        // 128).
        QByteArray bytes = env.readFile(file);
        bytes.replace(offset, 2, Int16(value));
        env.writeFile(file, bytes);
    }
    // A position in the delete list, counted from 0, and not a record number. It is -1 for a name
    // not listed, which UserDelBut takes as nothing chosen.
    int deletePosition(const char* name) const
    {
        return admin.DeleteUserName.indexOf(Padded(name));
    }
    // The share as `count` users have left it, loaded afresh.
    void generate(int count)
    {
        // Writes the two data files but no message files, so files found in Message later belong
        // to users the test added itself.
        const GeneratedUsers g = GenerateUsers(count);
        env.writeFile(UserList, g.list);
        env.writeFile(VantaFile, g.vanta);
        // The records were replaced behind the back of admin, which must load them again before it
        // is used.
        ASSERT_TRUE(admin.Open(ServerDirectory).ok());
        // Deleted users count as well: after 9999 records the next is 10000, although every third
        // one is deleted.
        ASSERT_EQ(admin.NextRecordNo, count + 1);
    }
    QByteArray record(const QString& file, int n, int size) const
    {
        // Records count from 1, so record 10001 of 45 bytes starts at 450000.
        return env.readFile(file).mid(qsizetype(n - 1) * size, size);
    }
    // A message stored into the file that record n names and read back from it, as a sender
    // and the receiver's client reach it.
    void expectDelivered(int n)
    {
        // The file name is taken from the bytes on disk and not worked out again, so a name cut
        // short by its field would show up here.
        const UserRecord user = UserRecord::fromBytes(record(UserList, n, UserRecordSize));
        SCOPED_TRACE(user.messageFile.toStdString());
        int16_t count = 1;
        const Result<void> written =
            WriteMessageSlot(ServerDirectory, count, user.messageFile, QStringLiteral("info@@to@@"),
                             ReceiverCounts{0, 0});
        ASSERT_TRUE(written.ok()) << written.error().text.toStdString();
        // The write was given the name as the record holds it and the read gets it trimmed; both
        // must reach the same file.
        const Result<QString, SlotFailure> read =
            ReadMessageSlot(ServerDirectory, 1, user.trimmedMessageFile());
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), QStringLiteral("info@@to@@"));
    }
    UserAdministration admin;
};

// Starts from empty files, so the whole content of both can be compared and not just the new
// records.
TEST_F(UserAdministrationTest, AddsUsersByteForByte)
{
    const auto john = UserAddBut(admin, QStringLiteral("John Smith"));
    EXPECT_TRUE(john.ok());
    EXPECT_EQ(StatusLine(john), QStringLiteral("User John Smith Added OK"));
    const auto ann = UserAddBut(admin, QStringLiteral("Ann"));
    EXPECT_EQ(StatusLine(ann), QStringLiteral("User Ann Added OK"));

    // "Smith" gives its first four letters and record 1 gives 0000. "Ann" is a single word of
    // three letters and is not filled up, so record 2 names Ann0001.LMI.
    EXPECT_EQ(env.readFile(UserList), UserBytes("John Smith", 1, 1, "Smit0000.LMI")
                                          + UserBytes("Ann", 2, 1, "Ann0001.LMI"));
    EXPECT_EQ(env.readFile(VantaFile), VantaBytes("John Smith", 1, 1) + VantaBytes("Ann", 2, 1));
    EXPECT_EQ(FileLen(Messages + QStringLiteral("Smit0000.LMI")), 0);
    EXPECT_EQ(FileLen(Messages + QStringLiteral("Ann0001.LMI")), 0);
    EXPECT_EQ(admin.DeleteUserName, (QStringList{Padded("John Smith"), Padded("Ann")}));
    // Runs parallel to DeleteUserName and holds the record number of each listed user as text with
    // a leading blank.
    EXPECT_EQ(admin.ArrayPointers, (QStringList{QStringLiteral(" 1"), QStringLiteral(" 2")}));
    EXPECT_EQ(admin.NextRecordNo, 3);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());
}

TEST_F(UserAdministrationTest, NamesAreUniqueAmongUsersNotDeleted)
{
    add("John Smith");
    const QByteArray before = env.readFile(UserList);
    // Blanks around the name are dropped and case is ignored, so this is the same user. The status
    // line shows the trimmed name.
    const auto twin = UserAddBut(admin, QStringLiteral("  john smith "));
    EXPECT_FALSE(twin.ok());
    EXPECT_EQ(StatusLine(twin), QStringLiteral("Add User john smith Error"));
    EXPECT_EQ(lastBox().text, QStringLiteral("User Name already exist"));
    EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));
    EXPECT_EQ(env.readFile(UserList), before);

    env.ui()->clear();
    // The recording interface takes its replies from this list, so the answer has to be queued
    // before the call that asks.
    env.ui()->answers << ID::Yes;
    const auto gone = UserDelBut(admin, deletePosition("John Smith"));
    EXPECT_TRUE(gone.ok());
    EXPECT_EQ(StatusLine(gone), QStringLiteral("User John Smith Deleted OK"));
    EXPECT_EQ(env.ui()->boxes[0].text, QStringLiteral("Do You Really Want To Delete\rJohn Smith"));
    EXPECT_EQ(env.ui()->boxes[0].flags, MB::YesNo | MB::IconQuestion);
    EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Confirm Delete User"));
    // The record stays where it is and just its status becomes 0. It still names Smit0000.LMI
    // although that file is gone.
    EXPECT_EQ(env.readFile(UserList), UserBytes("John Smith", 1, 0, "Smit0000.LMI"));
    EXPECT_EQ(env.readFile(VantaFile), VantaBytes("John Smith", 1, 0));
    EXPECT_FALSE(env.exists(Messages + QStringLiteral("Smit0000.LMI")));
    EXPECT_TRUE(admin.DeleteUserName.isEmpty());
    EXPECT_TRUE(admin.ArrayPointers.isEmpty());

    // The name is free again; the record number is not reused. Blanks around it are not
    // stored: the client could never sign on with them.
    EXPECT_TRUE(UserAddBut(admin, QStringLiteral("  john smith ")).ok());
    // The second record starts at byte 45. Its file name takes the letters as typed, in small
    // letters here, and the number 0001 keeps it apart from the deleted user's file.
    EXPECT_EQ(env.readFile(UserList).mid(45), UserBytes("john smith", 2, 1, "smit0001.LMI"));
    EXPECT_EQ(env.readFile(VantaFile).mid(159), VantaBytes("john smith", 2, 1));
    UserAdministration reopened;
    ASSERT_TRUE(reopened.Open(ServerDirectory).ok());
    // Worked out from the files alone: the deleted record still counts, so the next number is 3
    // while one user is listed.
    EXPECT_EQ(reopened.NextRecordNo, 3);
    EXPECT_EQ(reopened.ArrayPointers, QStringList{QStringLiteral(" 2")});
}

// A running client, a status of in use in VANTA.VTF or a locked record in either file must each
// stop the delete. The refusal has to leave both files, the message file, the list and the locks
// as they were.
TEST_F(UserAdministrationTest, UsersInUseOrLockedAreNotDeleted)
{
    struct Case {
        const char* what;
        QString file;
        // Offset of the status field to set to UserInUse, or -1 to leave the files alone.
        int offset;
        bool lock;
        bool live;
    };
    // The first row pairs its status with a live client, because that status in LUMETA.LMF does
    // not stop a delete once the client is dead. The second row has the live client alone, and in
    // the third the status in VANTA.VTF is enough by itself.
    const Case cases[] = {
        {"status 4 in LUMETA.LMF with its client running", UserList, 31, false, true},
        {"no status 4 yet, its client starting", UserList, -1, false, true},
        {"status 4 in VANTA.VTF", VantaFile, 157, false, false},
        {"LUMETA.LMF record locked elsewhere", UserList, -1, true, false},
        {"VANTA.VTF record locked elsewhere", VantaFile, -1, true, false},
    };
    add("John Smith");
    const QByteArray users = env.readFile(UserList), vanta = env.readFile(VantaFile);
    const int recordLength[] = {45, 159};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.ui()->clear();
        // Both files are put back first, so a status patched in one case does not decide the next.
        env.writeFile(UserList, users);
        env.writeFile(VantaFile, vanta);
        if (c.offset >= 0)
            patch(c.file, c.offset, UserInUse);
        // Taken after the patch, so the comparison below also catches a delete that changes the
        // patched status.
        const QByteArray usersBefore = env.readFile(UserList),
                         vantaBefore = env.readFile(VantaFile);
        const int length = c.file == UserList ? recordLength[0] : recordLength[1];
        RandomFile other;  // another open file: its lock counts as another program's
        if (c.lock) {
            other.Open(c.file, length);
            other.Lock(1);
        }
        FarByteLock client;  // as a running client holds its user's liveness byte
        if (c.live)
            client.Lock(ServerDirectory, FarLock::LivenessBase + 1, true);
        env.ui()->answers << ID::Yes;
        const auto outcome = UserDelBut(admin, 0);
        EXPECT_FALSE(outcome.ok());
        // An empty status line means that the window leaves the line it shows unchanged.
        EXPECT_TRUE(StatusLine(outcome).isEmpty());
        // The question comes first and the refusal second, so the user is asked even when the
        // delete cannot succeed.
        ASSERT_EQ(env.ui()->boxes.size(), 2);
        EXPECT_EQ(lastBox().text,
                  QStringLiteral("Cannot Delete User\rJohn Smith Currently in use"));
        EXPECT_EQ(lastBox().title, QStringLiteral("Delete Error"));
        EXPECT_EQ(lastBox().flags, MB::IconExclamation);
        EXPECT_EQ(env.readFile(UserList), usersBefore);
        EXPECT_EQ(env.readFile(VantaFile), vantaBefore);
        EXPECT_TRUE(env.exists(Messages + QStringLiteral("Smit0000.LMI")));
        EXPECT_EQ(admin.DeleteUserName, QStringList{Padded("John Smith")});
        // The test's own locks go first; otherwise the checks below would find them instead of a
        // lock the refused delete left behind.
        if (c.lock)
            other.Unlock(1);
        client.Unlock();
        // Both records are free again.
        EXPECT_FALSE(IsRangeLockedByOther(UserList, 0, 45));
        EXPECT_FALSE(IsRangeLockedByOther(VantaFile, 0, 159));
    }
}

TEST_F(UserAdministrationTest, WindowsOpenedTogetherAddEachUserAtTheEnd)
{
    // Each process is a window opened on the empty list before any of them adds.
    constexpr int N = 6;
    // The pipe is the starting gate: a child opens its window and then waits in read until the
    // parent has written a byte for it.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    QList<pid_t> children;
    for (int i = 0; i < N; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child opens its own UserAdministration and does not use the one inherited from
            // the fixture, so it behaves like a separate program.
            UserAdministration window;
            char c;
            // The exit code tells the failures apart: 9 for a window that did not open or got no
            // byte, 1 for a refused add.
            if (!window.Open(ServerDirectory).ok() || read(go[0], &c, 1) != 1)
                _exit(9);
            // _exit and not exit: the child must not run the exit handlers or flush the buffers it
            // inherited from the test program.
            _exit(UserAddBut(window, QStringLiteral("Person %1").arg(i)).ok() ? 0 : 1);
        }
        children << pid;
    }
    // One byte for each child, sent in a single write so that they start close together.
    ASSERT_EQ(write(go[1], QByteArray(N, 'x').constData(), N), N);
    for (pid_t child : children) {
        int status = 0;
        // The files are read after all children have ended, since a child still adding would leave
        // them half done.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    close(go[0]);
    close(go[1]);

    const QByteArray users = env.readFile(UserList), vanta = env.readFile(VantaFile);
    // Two adds that took the same record number would overwrite each other and leave fewer than 6
    // * 45 = 270 bytes.
    ASSERT_EQ(users.size(), N * 45);
    ASSERT_EQ(vanta.size(), N * 159);
    QStringList names, files;
    for (int n = 1; n <= N; ++n) {
        const QByteArray record = users.mid((n - 1) * 45, 45);
        const QByteArray name = record.left(25);
        const QByteArray file = record.mid(33).trimmed();
        // Which child gets which record is left open, so the expected record is built from the
        // name and file found in it. That still checks the number, the zero counts, the status and
        // the padding.
        EXPECT_EQ(record, UserBytes(name.trimmed(), n, 1, file)) << n;
        EXPECT_EQ(vanta.mid((n - 1) * 159, 159), VantaBytes(name.trimmed(), n, 1)) << n;
        EXPECT_TRUE(file.endsWith(QByteArray::number(n - 1).rightJustified(4, '0') + ".LMI"))
            << file.constData();
        EXPECT_TRUE(env.exists(Messages + QString::fromLatin1(file)));
        names << QString::fromLatin1(name.trimmed());
        files << QString::fromLatin1(file);
    }
    // Sorting removes the order of arrival. Comparing by index needs one-digit numbers, as "Person
    // 10" would sort before "Person 2", so N must not exceed 10.
    names.sort();
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(names.value(i), QStringLiteral("Person %1").arg(i));
    // One message file for each user and none left from an attempt that had to give way.
    EXPECT_EQ(Dir(Messages + QStringLiteral("*.*")).size(), N);
}

TEST_F(UserAdministrationTest, AWindowLeftOpenAddsAfterUsersAddedElsewhere)
{
    add("Ann Brown");
    UserAdministration other;  // a command line or another administrator's window
    ASSERT_TRUE(other.Open(ServerDirectory).ok());
    // From here on admin is behind the files: it loaded one user and would put the next into
    // record 2, which Dan Four now has. The add has to go by the file and not by its own count.
    ASSERT_TRUE(UserAddBut(other, QStringLiteral("Dan Four")).ok());

    EXPECT_TRUE(UserAddBut(admin, QStringLiteral("Eve Five")).ok());
    EXPECT_EQ(env.readFile(UserList), UserBytes("Ann Brown", 1, 1, "Brow0000.LMI")
                                          + UserBytes("Dan Four", 2, 1, "Four0001.LMI")
                                          + UserBytes("Eve Five", 3, 1, "Five0002.LMI"));
    EXPECT_EQ(env.readFile(VantaFile), VantaBytes("Ann Brown", 1, 1) + VantaBytes("Dan Four", 2, 1)
                                           + VantaBytes("Eve Five", 3, 1));
    // The window now lists the user added elsewhere too, and knows his name is taken.
    EXPECT_EQ(admin.DeleteUserName,
              (QStringList{Padded("Ann Brown"), Padded("Dan Four"), Padded("Eve Five")}));
    EXPECT_EQ(admin.ArrayPointers, (QStringList{" 1", " 2", " 3"}));
    env.ui()->clear();
    // The second window has not been opened again since Eve Five was added, so it can know the
    // name just by looking at the file during the add.
    EXPECT_FALSE(UserAddBut(other, QStringLiteral("eve five")).ok());
    EXPECT_EQ(lastBox().text, QStringLiteral("User Name already exist"));
    EXPECT_EQ(FileLen(UserList), 3 * 45);
}

TEST_F(UserAdministrationTest, NoBoxWaitsWhileTheAddGuardIsHeld)
{
    // A box waiting for its OK must not hold up the adds of every other administrator.
    struct GuardWatchingUi : RecordingUi {
        QList<bool> guardHeld;
        int MessageBox(const QString& text, int flags, const QString& title) override
        {
            // Tests the guard at the moment the box appears and then records the box as usual. A
            // true in the list would mean that other administrators wait until somebody presses
            // OK.
            guardHeld << IsRangeLockedByOther(UserList, FarLock::AddGuard, 1);
            return RecordingUi::MessageBox(text, flags, title);
        }
    };
    // Comes before the exchange of the interface, because add clears the boxes of env.ui().
    add("John Smith");
    auto ui = std::make_shared<GuardWatchingUi>();
    // Replaces the interface for the rest of the test, so the boxes are found in ui and no longer
    // in env.ui().
    SeamChange uiSeam(&Seams::ui, ui);
    // Two kinds of refusal: a name already taken and a name with a character that is not allowed.
    // The guard has to be free in both when the box opens.
    EXPECT_FALSE(UserAddBut(admin, QStringLiteral("john smith")).ok());
    EXPECT_FALSE(UserAddBut(admin, QStringLiteral("Smith, John")).ok());
    ASSERT_EQ(ui->boxes.size(), 2);
    EXPECT_EQ(ui->boxes[0].text, QStringLiteral("User Name already exist"));
    EXPECT_EQ(ui->guardHeld, (QList<bool>{false, false}));
}

TEST_F(UserAdministrationTest, AUserWhoseClientDiedCanBeDeleted)
{
    add("John Smith");
    // The status a client leaves in the file. It survives the crash below, so it cannot by itself
    // tell whether the client still runs.
    patch(UserList, 31, UserInUse);
    LockHolder client([&] {
        // Static, so that the lock is not released when the lambda returns and stays held until
        // the client crashes.
        static FarByteLock liveness;
        if (HoldUserLiveness(liveness, ServerDirectory, 1) != Liveness::Held)
            throw std::runtime_error("the liveness byte was not taken");
    });
    ASSERT_TRUE(client.ok());
    // IsLive takes the record number, 1 here, while UserDelBut below takes the list position, 0
    // for the same user.
    EXPECT_TRUE(admin.IsLive(1));
    env.ui()->answers << ID::Yes;
    EXPECT_FALSE(UserDelBut(admin, 0).ok());
    EXPECT_EQ(lastBox().text, QStringLiteral("Cannot Delete User\rJohn Smith Currently in use"));

    client.crash();
    // The crash frees the lock on the liveness byte but not the status in the file. The delete
    // must now go through because the lock is gone.
    EXPECT_FALSE(admin.IsLive(1));
    env.ui()->clear();
    env.ui()->answers << ID::Yes;
    EXPECT_TRUE(UserDelBut(admin, 0).ok());
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Confirm Delete User")) << "still asked";
    EXPECT_EQ(env.readFile(UserList), UserBytes("John Smith", 1, 0, "Smit0000.LMI"));
}

TEST_F(UserAdministrationTest, AShareWithoutLocksNamesTheCause)
{
    // Makes the file layer behave as on a share without record locks, until the end of the test.
    SeamChange lockless(&Seams::locklessFileSystem, true);
    // Starts with a blank because it is appended to the path of the file that could not be locked.
    const QString cause =
        QStringLiteral(" does not support record locks: NFS needs lockd or version 4, "
                       "SMB must not be mounted with nobrl.");
    UserAdministration window;
    const Result<void> opened = window.Open(ServerDirectory);
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().number, RunErr::PermissionDenied);
    AdminForm form(nullptr, ServerDirectory);  // the window shows it
    EXPECT_FALSE(form.opened());
    // The boxes were not cleared after window.Open, so a count of one shows that Open reported its
    // failure without a box and the form added its own.
    EXPECT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(lastBox().text,
              QStringLiteral("Permission denied\rThe share holding ") + VantaFile + cause);
    EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));

    env.ui()->clear();
    // The same cause met during an installation names the new directory's file and gets another
    // title.
    const Result<void> created = CreateServerFiles(QStringLiteral("H:\\NEW\\"));
    ASSERT_FALSE(created.ok());
    EXPECT_TRUE(env.ui()->boxes.isEmpty()) << "the routine shows nothing itself";
    ShowInstallFailure(created.error());  // as the window and the command line show it
    EXPECT_EQ(lastBox().text,
              QStringLiteral("Permission denied\rThe share holding H:\\NEW\\VANTA.VTF") + cause);
    EXPECT_EQ(lastBox().title, QStringLiteral("Error Creating Files"));
}

// Unlike UserInUse, the status UserAssigned does not stop a delete, even when both files carry it
// and no client was started.
TEST_F(UserAdministrationTest, AUserTakenByAWorkstationCanBeDeleted)
{
    add("John Smith");
    patch(UserList, 31, UserAssigned);
    patch(VantaFile, 157, UserAssigned);
    env.ui()->answers << ID::Yes;
    EXPECT_TRUE(UserDelBut(admin, 0).ok());
    EXPECT_EQ(env.readFile(UserList), UserBytes("John Smith", 1, 0, "Smit0000.LMI"));
    EXPECT_EQ(env.readFile(VantaFile), VantaBytes("John Smith", 1, 0));
}

TEST_F(UserAdministrationTest, NothingChosenOrNotConfirmedDeletesNothing)
{
    add("John Smith");
    // -1 is the index a combo box gives when nothing is selected. It is refused with a beep and
    // before the question, so no box appears.
    const auto none = UserDelBut(admin, -1);
    EXPECT_FALSE(none.ok());
    EXPECT_EQ(StatusLine(none), QStringLiteral("No Name Entered"));
    EXPECT_EQ(env.ui()->beeps, 1);
    EXPECT_TRUE(env.ui()->boxes.isEmpty());

    // The refusal to confirm is the queued answer this time, and the record has to keep its status
    // 1.
    env.ui()->answers << ID::No;
    EXPECT_FALSE(UserDelBut(admin, 0).ok());
    EXPECT_EQ(env.readFile(UserList), UserBytes("John Smith", 1, 1, "Smit0000.LMI"));
    EXPECT_EQ(admin.DeleteUserName.size(), 1);

    // Nothing is left of the name once its blanks are dropped, so it gets the same status line as
    // a delete with no name chosen.
    const auto blank = UserAddBut(admin, QStringLiteral("   "));
    EXPECT_EQ(StatusLine(blank), QStringLiteral("No Name Entered"));
}

// The name must be refused before anything is written, so both data files and the Message
// directory stay empty through all the rows.
TEST_F(UserAdministrationTest, NamesTheFilesCannotCarryAreRefused)
{
    struct Case {
        QString name;
        const char* why;
    };
    // The bytes c5 81 are one letter in UTF-8, an L with a stroke, which the Windows code page
    // 1252 lacks. The last name has 26 letters, one more than the field holds.
    const Case cases[] = {
        {QStringLiteral("Smith, John"), "User Name cannot contain a comma"},
        {QStringLiteral("ann@home"), "User Name cannot contain \"@\""},
        {QStringLiteral("Tab\tName"), "User Name cannot contain control characters"},
        {QStringLiteral("Bell\x07"), "User Name cannot contain control characters"},
        {QString::fromUtf8("\xc5\x81ukasz Nowak"),
         "User Name cannot contain characters outside the Windows character set"},
        {QStringLiteral("Abcdefghijklmnopqrstuvwxyz"), "User Name longer than 25 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        env.ui()->clear();
        const auto outcome = UserAddBut(admin, c.name);
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(StatusLine(outcome),
                  QStringLiteral("Add User ") + c.name + QStringLiteral(" Error"));
        ASSERT_EQ(env.ui()->boxes.size(), 1);
        EXPECT_EQ(lastBox().text, QString::fromLatin1(c.why));
        EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));
        EXPECT_EQ(FileLen(UserList), 0);
        EXPECT_EQ(FileLen(VantaFile), 0);
        EXPECT_TRUE(Dir(Messages + QStringLiteral("*.*")).isEmpty());
    }
    // Letters of the code page are fine.
    EXPECT_TRUE(UserAddBut(admin, QString::fromUtf8("Zo\xc3\xab Br\xc3\xbcgger")).ok());
    // The two accented letters take two bytes each in UTF-8 but one each in the file, eb and fc.
    // The name is therefore 11 bytes long and followed by 14 blanks.
    EXPECT_EQ(env.readFile(UserList).left(25),
              QByteArray("Zo\xeb Br\xfcgger").leftJustified(25, ' '));
}

TEST_F(UserAdministrationTest, AFailedAddLeavesBothFilesAsTheyWere)
{
    add("John Smith");
    const QByteArray users = env.readFile(UserList), vanta = env.readFile(VantaFile);

    // No room for the second record of VANTA.VTF (159 bytes from 159): the record already
    // written to LUMETA.LMF and the new message file are taken back.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    // The old limit is kept because it has to be put back right after the add.
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The second record of LUMETA.LMF ends at byte 90 and still fits, while that of VANTA.VTF
    // would end at 318 and does not. The add thus fails after its first record has been written.
    small.rlim_cur = 200;
    // SIGXFSZ has to be ignored before this point: by default it ends the process, whereas an
    // ignored one lets the write fail with an error the add can handle.
    setrlimit(RLIMIT_FSIZE, &small);
    const auto full = UserAddBut(admin, QStringLiteral("Ann"));
    // Put back before any check, since the limit holds for every file the test program writes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(full.ok());
    EXPECT_EQ(StatusLine(full), QStringLiteral("Add User Ann Error"));
    EXPECT_EQ(env.readFile(UserList), users);
    EXPECT_EQ(env.readFile(VantaFile), vanta);
    EXPECT_FALSE(env.exists(Messages + QStringLiteral("Ann0001.LMI")));
    EXPECT_EQ(admin.DeleteUserName.size(), 1);
    // The failed add used up no number; the next user still gets record 2.
    EXPECT_EQ(admin.NextRecordNo, 2);
    EXPECT_FALSE(env.ui()->boxes.isEmpty());

    // No "Message" directory: nothing is written at all.
    Kill(Messages + QStringLiteral("Smit0000.LMI"));
    // A directory has to be empty before it can be removed, so the message file of John Smith is
    // deleted first.
    RmDir(ServerDirectory + QStringLiteral("Message"));
    env.ui()->clear();
    const auto lost = UserAddBut(admin, QStringLiteral("Bob"));
    EXPECT_FALSE(lost.ok());
    EXPECT_EQ(StatusLine(lost), QStringLiteral("Add User Bob Error"));
    EXPECT_EQ(env.readFile(UserList), users);
    EXPECT_EQ(env.readFile(VantaFile), vanta);
    EXPECT_EQ(env.ui()->boxes.size(), 1);
}

// Just LUMETA.LMF is filled. VANTA.VTF stays empty, so loading the list must not depend on it.
TEST_F(UserAdministrationTest, LoadingGrowsTheTableAndListsUsersNotDeleted)
{
    QByteArray users;
    // Records 4, 8 and 12 are deleted, the odd ones have status 1 and the others 3. Any status but
    // 0 keeps the user in the list.
    for (int n = 1; n <= 12; ++n)
        users +=
            UserBytes("User" + QByteArray::number(n), n, n % 4 == 0 ? 0 : (n % 2 ? 1 : 3), "U.LMI");
    // The 14 bytes at the end are less than a record of 45 and must not count as a thirteenth
    // user.
    env.writeFile(UserList, users + "partial record");
    UserAdministration loaded;
    ASSERT_TRUE(loaded.Open(ServerDirectory).ok());
    EXPECT_EQ(loaded.NextRecordNo, 13);
    EXPECT_EQ(loaded.TableCapacity, 15);
    EXPECT_EQ(loaded.ArrayPointers,
              (QStringList{" 1", " 2", " 3", " 5", " 6", " 7", " 9", " 10", " 11"}));
    // Position 3 holds record 5 because record 4 is deleted. From there on positions and record
    // numbers differ, which is why the list needs ArrayPointers beside it.
    EXPECT_EQ(loaded.DeleteUserName.value(3), Padded("User5"));
}

// The letters come from what follows the first blank of the trimmed name, or from the whole name
// when it has no blank. Up to four characters are taken and the number follows with at least four
// digits.
TEST(MakeMessageFileName, SurnameFourCharactersAndNumber)
{
    struct Case {
        const char* name;
        int number;
        const char* file;
    };
    // "Mary Ann Jones" goes on with "Ann Jones", whose first four characters are "Ann " and become
    // "Ann_". Dots, colons, backslashes, wildcards and letters outside ASCII turn into an
    // underscore too, while the apostrophe stays. An empty name still gets one underscore.
    const Case cases[] = {
        {"John Smith", 0, "Smit0000.LMI"},
        {"Ann", 1, "Ann0001.LMI"},
        {"  john smith  ", 7, "smit0007.LMI"},
        {"Mary Ann Jones", 12, "Ann_0012.LMI"},
        {"John van Dijk", 3, "van_0003.LMI"},  // the blank inside the four characters
        {"A ..\\..", 4, "____0004.LMI"},       // never a way out of "Message"
        {"Joe C:\\x", 5, "C__x0005.LMI"},
        {"O'Neil", 6, "O'Ne0006.LMI"},
        {"a.b", 8, "a_b0008.LMI"},
        {"JosÃ©", 9, "Jos_0009.LMI"},
        {"Ann *?", 10, "__0010.LMI"},
        {"", 11, "_0011.LMI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeMessageFileName(QString::fromUtf8(c.name), c.number),
                  QString::fromLatin1(c.file));
    }
}

// Five digits leave three of the eight characters for letters. The choices then shorten the
// letters one at a time down to a single one, so that a taken name can be passed over.
TEST(MakeMessageFileName, EveryNumberGetsAnEightThreeNameThatFitsTheRecord)
{
    struct Case {
        const char* name;
        int number;
        QStringList choices;
    };
    // With 9999 there is one choice; with 10000 "Smith" gives "Smi", "Sm" and "S". "Wu" has two
    // letters and so two choices, and an empty name has just its underscore.
    const Case cases[] = {
        {"John Smith", 9999, {"Smit9999.LMI"}},
        {"John Smith", 10000, {"Smi10000.LMI", "Sm10000.LMI", "S10000.LMI"}},
        {"Ann", 32766, {"Ann32766.LMI", "An32766.LMI", "A32766.LMI"}},
        {"Bo Wu", 12345, {"Wu12345.LMI", "W12345.LMI"}},
        {"", 10000, {"_10000.LMI"}},
        {"A ..\\..", 20000, {"___20000.LMI", "__20000.LMI", "_20000.LMI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageFileNameChoices(QString::fromLatin1(c.name), c.number), c.choices);
        // Without a look at what is taken, the name is simply the first choice.
        EXPECT_EQ(MakeMessageFileName(QString::fromLatin1(c.name), c.number), c.choices.front());
    }
    // Any record number the user list can hold: each name is a name part of one to four
    // characters, the digits, ".LMI", in the twelve characters of the field.
    const QRegularExpression eightThree(QStringLiteral("^[^.]{1,4}[0-9]{4,5}\\.LMI$"));
    // These are the numbers in the file names, one less than the record numbers, so they run from
    // 0 to MaxUserRecordNumber - 1.
    for (int number = 0; number < MaxUserRecordNumber; ++number) {
        const QStringList choices =
            MessageFileNameChoices(QStringLiteral("Mary Ann Jones"), number);
        // ASSERT and not EXPECT: a mistake would otherwise be reported for thousands of numbers.
        ASSERT_FALSE(choices.isEmpty()) << number;
        for (const QString& choice : choices) {
            ASSERT_LE(choice.size(), MessageFileNameWidth) << choice.toStdString();
            // The dot may come at index 8 at the latest, as in "Smi10000.LMI": eight characters,
            // the dot and three more make twelve.
            ASSERT_LE(choice.indexOf(QLatin1Char('.')), 8) << choice.toStdString();
            ASSERT_TRUE(eightThree.match(choice).hasMatch()) << choice.toStdString();
        }
    }
}

TEST_F(UserAdministrationTest, UsersPastTenThousandGetTheMessageFilesTheirRecordsName)
{
    // An ASSERT that fails inside generate returns from that helper alone. This wrapper stops the
    // test as well, before it works on half-made files.
    ASSERT_NO_FATAL_FAILURE(generate(9999));
    add("John Smith");
    add("Ann Leeds");
    // Record 10000 keeps the name of four digits, record 10001 has five and a shorter surname.
    EXPECT_EQ(record(UserList, 10000, 45), UserBytes("John Smith", 10000, 1, "Smit9999.LMI"));
    EXPECT_EQ(record(UserList, 10001, 45), UserBytes("Ann Leeds", 10001, 1, "Lee10000.LMI"));
    EXPECT_EQ(record(VantaFile, 10001, 159), VantaBytes("Ann Leeds", 10001, 1));
    // 10001 records of 45 bytes are 450045 bytes, so both adds went to the end of the file.
    EXPECT_EQ(FileLen(UserList), 10001 * 45);
    EXPECT_EQ(Dir(Messages + QStringLiteral("*.*")),
              (QStringList{QStringLiteral("Lee10000.LMI"), QStringLiteral("Smit9999.LMI")}));
    EXPECT_NO_FATAL_FAILURE(expectDelivered(10000));
    EXPECT_NO_FATAL_FAILURE(expectDelivered(10001));
}

TEST_F(UserAdministrationTest, AFiveDigitNameAnEarlierUserOrFileHasIsPassedOver)
{
    // Four characters and four digits can spell a later name of three and five: the file of
    // "Smi1" at record 2 is the first choice of "Smith" at record 10002.
    ASSERT_NO_FATAL_FAILURE(generate(10001));
    QByteArray users = env.readFile(UserList);
    // Record 2 starts at byte 45 and record 3 at byte 90. The first blocks "Smi10001" although its
    // user is deleted, the second blocks "S10001" although it is written in small letters.
    users.replace(1 * 45, 45, UserBytes("Al Smi1", 2, 0, "Smi10001.LMI"));  // deleted since
    users.replace(2 * 45, 45, UserBytes("Al S", 3, 1, "s10001.lmi"));
    env.writeFile(UserList, users);
    // Blocks the middle choice with a file that no record names.
    env.writeFile(Messages + QStringLiteral("sm10001.lmi"), "left from an older user list");
    ASSERT_TRUE(admin.Open(ServerDirectory).ok());
    const QByteArray before = env.readFile(UserList), vanta = env.readFile(VantaFile);

    // This would be record 10002 with the number 10001, and each of its three choices is taken for
    // a different reason: a deleted user's record, a file on disk and a current user's record.
    const auto refused = UserAddBut(admin, QStringLiteral("John Smith"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(StatusLine(refused), QStringLiteral("Add User John Smith Error"));
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(lastBox().text,
              QStringLiteral("No message file name is free for John Smith: Smi10001.LMI, "
                             "Sm10001.LMI, S10001.LMI are taken"));
    EXPECT_EQ(lastBox().title, QStringLiteral("Installation Error"));
    EXPECT_EQ(env.readFile(UserList), before);
    EXPECT_EQ(env.readFile(VantaFile), vanta);
    // The old file must neither be taken over nor removed by the refused add.
    EXPECT_EQ(Dir(Messages + QStringLiteral("*.*")), QStringList{QStringLiteral("sm10001.lmi")});

    env.ui()->clear();
    // Frees the second choice alone. The first one stays taken by record 2, so the add has to
    // arrive at "Sm10001.LMI".
    Kill(Messages + QStringLiteral("sm10001.lmi"));
    add("John Smith");
    EXPECT_EQ(record(UserList, 10002, 45), UserBytes("John Smith", 10002, 1, "Sm10001.LMI"));
    EXPECT_EQ(env.readFile(Messages + QStringLiteral("Sm10001.LMI")), QByteArray());
    EXPECT_NO_FATAL_FAILURE(expectDelivered(10002));
}

TEST_F(UserAdministrationTest, AFullUserListRefusesTheAddInTheWindowToo)
{
    // Leaves room for exactly one more record, which John Smith then takes.
    ASSERT_NO_FATAL_FAILURE(generate(MaxUserRecordNumber - 1));
    add("John Smith");
    EXPECT_EQ(record(UserList, MaxUserRecordNumber, 45),
              UserBytes("John Smith", MaxUserRecordNumber, 1, "Smi32766.LMI"));
    EXPECT_NO_FATAL_FAILURE(expectDelivered(MaxUserRecordNumber));
    const QByteArray users = env.readFile(UserList), vanta = env.readFile(VantaFile);
    // The record number is a 16-bit field, and 32767 is the largest signed value it holds. A third
    // of the generated users are deleted, yet their records give no room back.
    const QString full =
        QStringLiteral("The user list is full: LUMETA.LMF holds at most 32767 users, deleted "
                       "ones included");

    const auto refused = UserAddBut(admin, QStringLiteral("Ann Lee"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(StatusLine(refused), QStringLiteral("Add User Ann Lee Error"));
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(lastBox().text, full);
    EXPECT_EQ(lastBox().flags, MB::IconExclamation);
    // One past the largest number, 32768, which no record may ever get.
    EXPECT_EQ(admin.NextRecordNo, MaxUserRecordNumber + 1);

    env.ui()->clear();
    // The same refusal through the window: it has to reach the status line and show one box, not a
    // second one from the form.
    AdminForm form(nullptr, ServerDirectory);
    ASSERT_TRUE(form.opened());
    ControlByName<QLineEdit>(&form, "AddUserName")->setText(QStringLiteral("Ann Lee"));
    ControlByName<QAbstractButton>(&form, "UserAddBut")->click();
    EXPECT_EQ(ControlByName<SSPanel>(&form, "statusline")->caption(),
              QStringLiteral("Add User Ann Lee Error"));
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_EQ(lastBox().text, full);

    EXPECT_EQ(env.readFile(UserList), users);
    EXPECT_EQ(env.readFile(VantaFile), vanta);
    // The single file is John Smith's. Both refused adds left no message file behind.
    EXPECT_EQ(Dir(Messages + QStringLiteral("*.*")), QStringList{QStringLiteral("Smi32766.LMI")});
}

// Goes once through adding, a delete without a selection, a confirmed delete and closing, and
// checks after each click that the controls follow the data.
TEST_F(UserAdministrationTest, AdminFormShowsTheListsAndTheStatusLine)
{
    AdminForm form(nullptr, ServerDirectory);
    ASSERT_TRUE(form.opened());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xc0, 0xc0, 0xc0));
    EXPECT_EQ(ControlByName<QWidget>(&form, "Panel3D3")->palette().color(QPalette::Window),
              QColor(0xff, 0xff, 0x80));
    EXPECT_EQ(ControlByName<QWidget>(&form, "Panel3D4")->palette().color(QPalette::Window),
              QColor(0xff, 0x80, 0x80));
    // The same 25 characters as the name field of the records, so a name typed here cannot be too
    // long for it.
    EXPECT_EQ(ControlByName<QLineEdit>(&form, "AddUserName")->maxLength(), 25);
    // The record numbers are kept in a list the user never sees; its rows match those of
    // DeleteUserName.
    EXPECT_TRUE(ControlByName<QListWidget>(&form, "ArrayPointers")->isHidden());

    ControlByName<QLineEdit>(&form, "AddUserName")->setText(QStringLiteral("John Smith"));
    ControlByName<QAbstractButton>(&form, "UserAddBut")->click();
    EXPECT_EQ(ControlByName<SSPanel>(&form, "statusline")->caption(),
              QStringLiteral("User John Smith Added OK"));
    // The added name stays in the field and is selected, so the next name typed replaces it.
    EXPECT_EQ(ControlByName<QLineEdit>(&form, "AddUserName")->selectedText(),
              QStringLiteral("John Smith"));
    ASSERT_EQ(ControlByName<QComboBox>(&form, "DeleteUserName")->count(), 1);
    EXPECT_EQ(ControlByName<QComboBox>(&form, "DeleteUserName")->itemText(0), Padded("John Smith"));
    EXPECT_EQ(ControlByName<QListWidget>(&form, "ArrayPointers")->item(0)->text(),
              QStringLiteral(" 1"));

    // Takes away any selection, so that the click below meets the case of no name chosen.
    ControlByName<QComboBox>(&form, "DeleteUserName")->setCurrentIndex(-1);
    ControlByName<QAbstractButton>(&form, "UserDelBut")->click();
    EXPECT_EQ(ControlByName<SSPanel>(&form, "statusline")->caption(),
              QStringLiteral("No Name Entered"));

    ControlByName<QComboBox>(&form, "DeleteUserName")->setCurrentIndex(0);
    env.ui()->answers << ID::Yes;
    ControlByName<QAbstractButton>(&form, "UserDelBut")->click();
    EXPECT_EQ(ControlByName<SSPanel>(&form, "statusline")->caption(),
              QStringLiteral("User John Smith Deleted OK"));
    EXPECT_EQ(ControlByName<QComboBox>(&form, "DeleteUserName")->count(), 0);
    // Both lists have to lose the row together, or later rows would point to the wrong records.
    EXPECT_EQ(ControlByName<QListWidget>(&form, "ArrayPointers")->count(), 0);

    ControlByName<QAbstractButton>(&form, "UserCloseBut")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A constructor cannot return a failure, so the form shows the box itself and the caller has to
// ask opened() before using it. The directory was never made, and the message ends with the path
// of VANTA.VTF.
TEST_F(UserAdministrationTest, AdminFormDoesNotOpenWithoutItsDataFiles)
{
    AdminForm form(nullptr, QStringLiteral("H:\\NOPE\\"));
    EXPECT_FALSE(form.opened());
    ASSERT_EQ(env.ui()->boxes.size(), 1);
    EXPECT_TRUE(lastBox().text.endsWith(QStringLiteral("H:\\NOPE\\VANTA.VTF")));
}
