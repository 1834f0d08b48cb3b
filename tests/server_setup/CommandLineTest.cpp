// The administrators' command line, through the built obrina program.
#include "LockHolder.h"
#include "ServerSetupFixture.h"

#include "common/Constants.h"
#include "common/UserLiveness.h"
#include "platform/drives/DosPath.h"
#include "platform/files/Files.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <QFile>

using namespace platform;

namespace {

// One finished run of the program. A status of -1 stands for a run that did not start, did not end
// in time or crashed, so it can match none of the exit codes 0, 1 and 2 that the tests expect.
struct ProgramRun {
    int status = -1;
    QString out, err;
};

}  // namespace

class CommandLineTest : public ServerSetupTest {
protected:
    // Runs the built program to its end and collects what it printed. VANTAMSG_PREFIX points it at
    // the fixture's root, so a path such as H:\VANTAMSG means the same directory to the program
    // and to env. DISPLAY is taken out so that the run does not depend on a desktop session.
    ProgramRun obrina(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VANTAMSG_PREFIX"), env.root());
        e.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(e);
        p.setStandardInputFile(QProcess::nullDevice());  // no terminal: no question answered
        p.start(QStringLiteral(VANTAMSG_BUILD_DIR "/server_setup/obrina"), args);
        ProgramRun r;
        // On a timeout or a failed start the result goes back with status -1 and empty texts. The
        // QProcess destructor then kills a program that is still running.
        if (!p.waitForFinished(30000))
            return r;
        // exitCode() means nothing after a crash, so the exit status is asked first.
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Puts the server directory in front of the action. It does not install anything: a test that
    // expects the action to work has to install H:\VANTAMSG first.
    QStringList server(const QStringList& rest)
    {
        return QStringList{"--server", "H:\\VANTAMSG"} + rest;
    }
};

TEST_F(CommandLineTest, InstallAddListDelete)
{
    ProgramRun r = obrina({"--install", "H:\\VANTAMSG"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VANTAMSG\\Message")));

    r = obrina(server({"--add", "John Smith"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("User John Smith Added OK\n"));
    EXPECT_EQ(obrina(server({"--add", "Ann"})).status, 0);
    // The message file's name takes up to four letters of the last word of the user's name and a
    // number one below the record number: John Smith in record 1 gets Smit0000.LMI, Ann in record
    // 2 gets Ann0001.LMI.
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")),
              UserBytes("John Smith", 1, 1, "Smit0000.LMI")
                  + UserBytes("Ann", 2, 1, "Ann0001.LMI"));

    r = obrina(server({"--list"}));
    EXPECT_EQ(r.status, 0);
    // The output ends with a newline, which would give an empty last piece. Skipping empty parts
    // leaves the header and two users, three lines.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // simplified() folds the column padding into single blanks, so this test holds whatever the
    // widths are. The widths are checked in the test with sixty users.
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("No. Name Status Written Read Message file"));
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("1 John Smith added 0 0 Smit0000.LMI"));
    EXPECT_EQ(lines[2].simplified(), QStringLiteral("2 Ann added 0 0 Ann0001.LMI"));

    // Without --yes and without a terminal the question is answered No.
    r = obrina(server({"--delete", "john smith"}));
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Do You Really Want To Delete")));
    // The status is a two-byte number at offset 31 of the 45-byte user record. Still 1 here, it
    // shows that the unanswered question changed nothing.
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")).mid(31, 2), Int16(1));

    r = obrina(server({"--delete", "john smith", "--yes"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("User John Smith Deleted OK\n"));
    // Deleting sets the status to 0 and leaves the record in its place, so the users after it keep
    // their record numbers. The message file does go.
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")).mid(31, 2), Int16(0));
    EXPECT_FALSE(env.exists(QStringLiteral("H:\\VANTAMSG\\Message\\Smit0000.LMI")));
    r = obrina(server({"--list"}));
    // Piece 0 is the header, so piece 1 is record 1, still listed after its deletion.
    EXPECT_TRUE(r.out.split(QLatin1Char('\n'))[1].simplified().startsWith(
        QStringLiteral("1 John Smith deleted")));
}

TEST_F(CommandLineTest, ErrorsGiveTheMessageAndANonZeroStatus)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    ASSERT_EQ(obrina(server({"--add", "John Smith"})).status, 0);
    // A directory that exists but was not installed as a server, to tell that error from the one
    // for a path that does not exist.
    env.makeDir(QStringLiteral("H:\\OTHER"));
    // A command line that must fail. Status 1 is for a request that was understood and refused, 2
    // for a command line that is itself wrong. The message need only occur somewhere in the error
    // output.
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--install", "H:\\VANTAMSG"}, 1, "Path Already Exists - H:\\VANTAMSG"},
        {{"--install", "H:\\VANTA:MSG"}, 1, "Drive Letter not required in Path"},
        {{"--install", "H:\\MY DIR"}, 1, "Invalid Path - H:\\MY DIR"},
        {{"--install", "A:\\VANTAMSG"}, 1, "Cannot Install Onto Floppy Drive - A"},
        {{"--install", "VANTAMSG"}, 2, "drive letter"},
        {{"--server", "h:\\NOPE", "--list"}, 1, "Invalid Path - h:\\NOPE"},
        {{"--server", "K:\\VANTAMSG", "--list"},
         1,
         "Invalid Path - K:\\VANTAMSG\nDrive K: is not mapped (msgdrive map k: DIR)\n"},
        {{"--server", "H:\\OTHER", "--add", "X"}, 1, "is not a server directory"},
        {{"--server", "H:\\VANTAMSG", "--add", "John Smith"}, 1, "User Name already exist"},
        {{"--server", "H:\\VANTAMSG", "--add", "Smith, John"},
         1,
         "User Name cannot contain a comma"},
        {{"--server", "H:\\VANTAMSG", "--delete", "Nobody", "--yes"}, 1, "User Nobody not found"},
        {{"--server", "H:\\VANTAMSG"}, 2, "Try 'obrina --help' for more information."},
        {{"--list"}, 2, "--server"},
        {{"--server", "H:\\VANTAMSG", "--list", "--add", "X"}, 2, "exactly one"},
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"stray"}, 2, "unknown argument stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const ProgramRun r = obrina(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
    // One record of 45 bytes is John Smith's from the set-up, so none of the refused adds appended
    // anything.
    EXPECT_EQ(FileLen(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")), 45);
    EXPECT_TRUE(Dir(QStringLiteral("H:\\OTHER\\*.*")).isEmpty()) << "nothing created there";
}

// Several programs append to the same user list at once. If two of them took the same record
// number, one user would be overwritten and the files would come out short.
TEST_F(CommandLineTest, AddsStartedTogetherAllLand)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    constexpr int N = 6;
    QList<QProcess*> running;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("VANTAMSG_PREFIX"), env.root());
    e.remove(QStringLiteral("DISPLAY"));
    // All are started before the first is waited for. The obrina() helper cannot be used here
    // because it waits for the end of its run, which would put the adds one after another.
    for (int i = 0; i < N; ++i) {
        auto* p = new QProcess;
        p->setProcessEnvironment(e);
        p->start(QStringLiteral(VANTAMSG_BUILD_DIR "/server_setup/obrina"),
                 server({"--add", QStringLiteral("Person %1").arg(i)}));
        running << p;
    }
    for (QProcess* p : running) {
        // EXPECT and not ASSERT, so that after one failure the remaining programs are still waited
        // for and deleted.
        EXPECT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    const QByteArray users = env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"));
    // Six users make 6 * 45 = 270 bytes here and 6 * 159 = 954 in VANTA.VTF. The sizes are
    // asserted before the list is cut into records.
    ASSERT_EQ(users.size(), N * 45);
    ASSERT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\VANTA.VTF")).size(), N * 159);
    QStringList names;
    // Record n starts at (n - 1) * 45 and begins with the name, padded to 25 bytes.
    for (int n = 1; n <= N; ++n)
        names << QString::fromLatin1(users.mid((n - 1) * 45, 25).trimmed());
    // The order in which the programs got their records is not fixed, so the names are sorted
    // before comparing. Sorting as text fits the numbers only while N is at most 10: "Person 10"
    // would come before "Person 2".
    names.sort();
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(names.value(i), QStringLiteral("Person %1").arg(i));
    // A file for each user shows that no two adds chose the same message file name.
    EXPECT_EQ(Dir(QStringLiteral("H:\\VANTAMSG\\Message\\*.*")).size(), N);
}

// The share is the office group's: setgid, so that what every account makes in it gets that
// group, and closed to other accounts unless asked.
TEST_F(CommandLineTest, InstallGivesTheShareToTheOfficesGroup)
{
    // The mask 07777 keeps the permission bits and the setgid bit (02000) and drops the file type.
    // If stat fails, the zeroed st gives mode 0, which equals none of the expected modes.
    auto modeAndGroup = [&](const char* dos) {
        struct stat st {};
        ::stat(QFile::encodeName(env.hostPath(QString::fromLatin1(dos))).constData(), &st);
        return std::pair<unsigned, gid_t>(st.st_mode & 07777, st.st_gid);
    };
    // Without --group the share is expected to get the effective group of the account that
    // installs, which the program inherits from this test.
    const gid_t own = ::getegid();
    ProgramRun r = obrina({"--install", "H:\\PLAIN"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("mode 2770"))) << r.out.toStdString();
    EXPECT_EQ(modeAndGroup("H:\\PLAIN"), std::make_pair(02770u, own));
    EXPECT_EQ(modeAndGroup("H:\\PLAIN\\Message"), std::make_pair(02770u, own));
    // The files get read and write for owner and group, without the execute and setgid bits of the
    // directories.
    EXPECT_EQ(modeAndGroup("H:\\PLAIN\\LUMETA.LMF"), std::make_pair(0660u, own));
    EXPECT_EQ(modeAndGroup("H:\\PLAIN\\VMShare.ini"), std::make_pair(0660u, own));

    r = obrina({"--install", "H:\\OPEN", "--group", QString::number(own), "--readable-by-all"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Compared with the default, other accounts gain read and search on the directory (2770
    // becomes 2775) and read on the files (0660 becomes 0664).
    EXPECT_EQ(modeAndGroup("H:\\OPEN"), std::make_pair(02775u, own));
    EXPECT_EQ(modeAndGroup("H:\\OPEN\\VANTA.VTF"), std::make_pair(0664u, own));

    if (::geteuid() == 0) {  // root gives it to any group
        r = obrina({"--install", "H:\\OFFICE", "--group", "47100"});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(modeAndGroup("H:\\OFFICE"), std::make_pair(02770u, gid_t(47100)));
        EXPECT_EQ(modeAndGroup("H:\\OFFICE\\LUMETA.LMF"), std::make_pair(0660u, gid_t(47100)));
    }

    // Refused before anything is made.
    r = obrina({"--install", "H:\\NOGROUP", "--group", "no-such-group-here"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("there is no group no-such-group-here")))
        << r.err.toStdString();
    EXPECT_FALSE(env.exists(QStringLiteral("H:\\NOGROUP")));
    // H:\VANTAMSG is not installed in this test. Status 2 and not 1 shows that --group beside
    // --list is refused as a wrong command line before the missing directory matters.
    EXPECT_EQ(obrina(server({"--list", "--group", "x"})).status, 2);
    EXPECT_EQ(obrina({"--install", "H:\\EMPTY", "--group", ""}).status, 2);
}

TEST_F(CommandLineTest, AReadOnlyShareLists)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    ASSERT_EQ(obrina(server({"--add", "John Smith"})).status, 0);
    // Files nobody may write, as on a share mounted read-only (even for root).
    const QStringList files{env.hostPath(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")),
                            env.hostPath(QStringLiteral("H:\\VANTAMSG\\VANTA.VTF"))};
    // Sets or clears the immutable flag on both files and tells whether chattr succeeded. It needs
    // the privilege and a file system that knows the flag, hence the skip below.
    auto immutable = [&](bool on) {
        return QProcess::execute(QStringLiteral("chattr"), {on ? "+i" : "-i", files[0], files[1]})
               == 0;
    };
    if (!immutable(true))
        GTEST_SKIP() << "chattr +i is not available here";
    // Both runs are made while the flag is set, and the checks wait until it is cleared. An
    // immutable file left behind could not be removed with the test's directory.
    const ProgramRun list = obrina(server({"--list"}));
    const ProgramRun add = obrina(server({"--add", "Ann"}));
    immutable(false);
    EXPECT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("John Smith"))) << list.out.toStdString();
    EXPECT_EQ(add.status, 1);
    // What is missing, and where: not only "Path/File access error".
    EXPECT_TRUE(
        add.err.contains(QStringLiteral("it has no write permission on H:\\VANTAMSG\\LUMETA.LMF")))
        << add.err.toStdString();
}

TEST_F(CommandLineTest, AUserWhoseClientDiedIsFreed)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    ASSERT_EQ(obrina(server({"--add", "John Smith"})).status, 0);
    QByteArray users = env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"));
    // Sets record 1 to status 4, in use, as a started client would leave it.
    users.replace(31, 2, Int16(4));
    env.writeFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"), users);
    LockHolder client([&] {
        // Static, so that the lock object is not destroyed when the function returns and the
        // liveness byte stays held.
        static FarByteLock liveness;
        if (HoldUserLiveness(liveness, QStringLiteral("H:\\VANTAMSG\\"), 1) != Liveness::Held)
            throw std::runtime_error("the liveness byte was not taken");
    });
    ASSERT_TRUE(client.ok());
    EXPECT_TRUE(obrina(server({"--list"})).out.contains(QStringLiteral("in use")));
    ProgramRun r = obrina(server({"--delete", "John Smith", "--yes"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("John Smith Currently in use")))
        << r.err.toStdString();

    client.crash();  // the client dies without setting its status back
    r = obrina(server({"--list"}));
    // The file still said 4 when the client died. With the liveness byte no longer held, the user
    // is listed as assigned, and the delete that was refused above now goes through.
    EXPECT_EQ(r.out.split(QLatin1Char('\n')).value(1).simplified(),
              QStringLiteral("1 John Smith assigned 0 0 Smit0000.LMI"));
    r = obrina(server({"--delete", "John Smith", "--yes"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")).mid(31, 2), Int16(0));
}

TEST_F(CommandLineTest, TheListShowsEveryUserInColumnsAndEachRunningClientAmongMany)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    constexpr int Users = 60;
    const std::set<int> running{1, 2, 3, 31, Users};  // side by side, alone, the last
    QByteArray list;
    for (int r = 1; r <= Users; ++r) {
        // Every user but 10 and 11 is marked in use in the file, though a client runs for five of
        // them alone. The other 53 have to be listed as assigned.
        const int status = r == 10 ? UserDeleted : r == 11 ? UserAdded : UserInUse;
        // The remainders give neighbouring users different counts, so a line with another user's
        // numbers is noticed: record 31 has 3 written and 1 read.
        list += UserBytes("User " + QByteArray::number(r), r, status,
                          "User" + QByteArray::number(r) + ".LMI", r % 7, r % 5);
    }
    env.writeFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"), list);
    LockHolders clients;
    for (int r : running) {
        LockHolder& client = clients.add([r] {
            static FarByteLock liveness;
            if (HoldUserLiveness(liveness, QStringLiteral("H:\\VANTAMSG\\"), r) != Liveness::Held)
                throw std::runtime_error("the liveness byte was not taken");
        });
        // The byte must be held before the list is run, otherwise the user would rightly be shown
        // as assigned.
        ASSERT_TRUE(client.ok());
    }

    const ProgramRun r = obrina(server({"--list"}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), Users + 2) << "a header, a line each and the last line's end";
    EXPECT_EQ(lines[0], " No.  Name                       Status    Written    Read  Message file");
    EXPECT_EQ(lines.last(), QString());
    for (int n = 1; n <= Users; ++n) {
        SCOPED_TRACE(n);
        const QString status = running.count(n) ? "in use"
                               : n == 10        ? "deleted"
                               : n == 11        ? "added"
                                                : "assigned";  // a 4 without its client
        EXPECT_EQ(lines[n], QStringLiteral("%1  %2  %3  %4 %5  %6")
                                .arg(n, 4)
                                .arg(QStringLiteral("User %1").arg(n), -25)
                                .arg(status, -8)
                                .arg(n % 7, 7)
                                .arg(n % 5, 7)
                                .arg(QStringLiteral("User%1.LMI").arg(n)));
    }
}

TEST_F(CommandLineTest, AUserWhoseRecordAnotherProgramHoldsIsNotDeleted)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    ASSERT_EQ(obrina(server({"--add", "John Smith"})).status, 0);
    const QByteArray before = env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"));
    // The user's status in the file is still 1, added, so the refusal below can come only from the
    // lock on the record.
    RandomFile client;  // as a running client holds its own record during a fetch
    client.Open(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"), 45);
    client.Lock(1);
    const ProgramRun r = obrina(server({"--delete", "John Smith", "--yes"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot Delete User"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("John Smith Currently in use")));
    // The refused delete must leave the whole list byte for byte as it was.
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")), before);
    client.Unlock(1);
}

TEST_F(CommandLineTest, TheLastRecordIsAddedAndAFullListRefused)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    // Fills all records but the last one, 32766 of 32767, so that one add still fits and the next
    // does not.
    const GeneratedUsers g = GenerateUsers(MaxUserRecordNumber - 1);
    env.writeFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"), g.list);
    env.writeFile(QStringLiteral("H:\\VANTAMSG\\VANTA.VTF"), g.vanta);

    ProgramRun r = obrina(server({"--add", "John Smith"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("User John Smith Added OK\n"));
    const QByteArray users = env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"));
    // The last record starts at 32766 * 45 = 1474470. With a five-digit number the file name keeps
    // three letters of the user's name, Smi32766, and stays within eight characters.
    EXPECT_EQ(users.mid(qsizetype(MaxUserRecordNumber - 1) * 45),
              UserBytes("John Smith", MaxUserRecordNumber, 1, "Smi32766.LMI"));
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VANTAMSG\\Message\\Smi32766.LMI")));

    r = obrina(server({"--add", "Ann Lee"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "The user list is full: LUMETA.LMF holds at most 32767 users, deleted ones included")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Add User Ann Lee Error")));
    // The refused add must not have touched any of the three places an add writes to: the user
    // list, VANTA.VTF and the Message directory.
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")), users);
    EXPECT_EQ(FileLen(QStringLiteral("H:\\VANTAMSG\\VANTA.VTF")),
              qint64(MaxUserRecordNumber) * 159);
    // The generated users were written into the two lists without message files, so John Smith's
    // is the only one in the directory.
    EXPECT_EQ(Dir(QStringLiteral("H:\\VANTAMSG\\Message\\*.*")),
              QStringList{QStringLiteral("Smi32766.LMI")});
}
