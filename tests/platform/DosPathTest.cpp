/*
 * Exercises DOS-style paths and drives against real directories on the host. Each fixture test
 * gets a temporary environment with H: mapped to a small tree, then compares what the path calls
 * return, or the error number they raise, with what Qt sees on the host side. Current drive,
 * current directories and drive mappings are state shared by the whole process, so the order of
 * calls within a test matters. Some tests fork children or run the msgdrive program to change the
 * same environment from outside and check that this process notices.
 */
#include "ErrorOf.h"
#include "TestEnv.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/RunError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Creates missing parent directories and truncates a file that exists, so a second call replaces
// the contents. A failed ASSERT leaves only this function: the test is marked failed, but its
// caller goes on.
void Touch(const QString& hostPath, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(hostPath).path());
    QFile f(hostPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned host directory is where H: points. The names below mix upper and lower case
        // so that a lookup in another case has to find the stored spelling.
        h = env.mapDrive('H');
        Touch(h + "/VantaMsg/LUMETA.LMF");
        Touch(h + "/VantaMsg/Message/USER1.MSG");
        Touch(h + "/Mixed/file.txt");
        Touch(env.scratch() + "/secret.txt");  // beside H:'s directory, never reachable from it
    }
    TestEnv env;
    QString h;
};

TEST_F(DosPathTest, EnvironmentRootIsCreatedWithDriveCAndWindowsDirectories)
{
    const QString root = env.root();
    EXPECT_TRUE(QFileInfo(root + "/drives/c:").isSymLink());
    // Canonical paths are compared because the c: entry is a link, and its written target may
    // differ in form from the directory it leads to.
    EXPECT_EQ(QFileInfo(DriveTarget('C')).canonicalFilePath(),
              QFileInfo(root + "/drive_c").canonicalFilePath());
    EXPECT_EQ(WindowsDir(), "C:\\WINDOWS");
    EXPECT_EQ(SystemDir(), "C:\\WINDOWS\\SYSTEM");
    EXPECT_TRUE(IsDirectory(SystemDir()));
    EXPECT_TRUE(QFileInfo(root + "/drive_c/WINDOWS/SYSTEM").isDir());
    EXPECT_EQ(ListDrives(), QStringList({"c:", "h:"}));
}

struct ResolveCase {
    const char* dos;
    bool mustExist;
    const char* host;  // below H:'s directory; nullptr when an error is expected
    int error;
};

TEST_F(DosPathTest, ResolutionTable)
{
    // mustExist governs the last name only: a missing directory on the way is PathNotFound with
    // either value. Names that exist come back in their stored spelling, new ones as written.
    // Surplus ".." steps stop at the drive's root, so "H:..\..\secret.txt" means a new file inside
    // H:'s directory and not the one beside it. Trailing dots and blanks are dropped from a name,
    // but a name made of nothing else, such as "...", is refused.
    const ResolveCase cases[] = {
        {"H:\\VantaMsg\\LUMETA.LMF", true, "VantaMsg/LUMETA.LMF", 0},  // exact
        {"h:\\vantamsg\\lumeta.lmf", true, "VantaMsg/LUMETA.LMF", 0},  // case folded
        {"H:/VANTAMSG/message/User1.Msg", true, "VantaMsg/Message/USER1.MSG", 0},
        {"H:\\VantaMsg\\.\\Message\\..\\LUMETA.LMF", true, "VantaMsg/LUMETA.LMF", 0},
        {"H:\\VantaMsg\\New File.Txt", false, "VantaMsg/New File.Txt", 0},  // new: as written
        {"H:\\VANTAMSG\\Message\\NEW.MSG", false, "VantaMsg/Message/NEW.MSG", 0},
        {"H:\\VantaMsg\\\\Message\\", true, "VantaMsg/Message", 0},
        {"H:\\VantaMsg\\Message\\USER1.MSG   ", true, "VantaMsg/Message/USER1.MSG", 0},  // padded
        {"H:\\VantaMsg.\\LUMETA.LMF.", true, "VantaMsg/LUMETA.LMF", 0},
        {"H:\\Caf\xc3\xa9 \xe2\x82\xac.txt", false, "Caf\xc3\xa9 \xe2\x82\xac.txt",
         0},  // code page
        {"H:\\VantaMsg\\New.Txt", true, nullptr, RunErr::FileNotFound},
        {"H:\\Nope\\X.TXT", false, nullptr, RunErr::PathNotFound},  // directory on the way
        {"H:\\Nope\\X.TXT", true, nullptr, RunErr::PathNotFound},
        {"H:\\VantaMsg\\LUMETA.LMF\\X", false, nullptr, RunErr::PathNotFound},  // a file on the way
        {"Q:\\X.TXT", false, nullptr, RunErr::DeviceUnavailable},               // no such drive
        // ".." and "/" stay inside the drive
        {"H:\\..\\..\\VantaMsg\\LUMETA.LMF", true, "VantaMsg/LUMETA.LMF", 0},
        {"H:\\VantaMsg\\..\\..\\..\\Mixed\\FILE.TXT", true, "Mixed/file.txt", 0},
        {"H:/../secret.txt", true, nullptr, RunErr::FileNotFound},
        {"H:..\\..\\secret.txt", false, "secret.txt", 0},
        {"H:\\..", true, "", 0},
        // names the platform cannot store or that no file system name may hold
        {"H:\\\xce\xa9mega.txt", false, nullptr, RunErr::BadFileName},
        {"H:\\a<b.txt", false, nullptr, RunErr::BadFileName},
        {"H:\\a|b", false, nullptr, RunErr::BadFileName},
        {"H:\\a\"b", false, nullptr, RunErr::BadFileName},
        {"H:\\*.TXT", false, nullptr, RunErr::BadFileName},
        {"H:\\a?", false, nullptr, RunErr::BadFileName},
        {"H:\\a:b", false, nullptr, RunErr::BadFileName},
        {"H:\\tab\there", false, nullptr, RunErr::BadFileName},
        {"H:\\...", false, nullptr, RunErr::BadFileName},
        {"H:\\VantaMsg\\   \\X", false, nullptr, RunErr::BadFileName},
        {"1:\\X", false, nullptr, RunErr::BadFileName},
        {"", false, nullptr, RunErr::BadFileNameOrNumber},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.dos);
        const QString dos = QString::fromUtf8(c.dos);
        if (c.host) {
            // Cleaning both sides removes the trailing slash that an empty host leaves, so "H:\.."
            // compares equal to H:'s directory itself.
            QString expected = QDir::cleanPath(h + "/" + QString::fromUtf8(c.host));
            EXPECT_EQ(QDir::cleanPath(HostPath(dos, c.mustExist)), expected);
        } else {
            EXPECT_EQ(ErrorOf([&] { HostPath(dos, c.mustExist); }), c.error);
        }
    }
}

TEST_F(DosPathTest, NewNameKeepsItsWrittenFormAndThenMatchesAnyCase)
{
    MkDir("H:\\VantaMsg\\NewDir");
    EXPECT_TRUE(QFileInfo(h + "/VantaMsg/NewDir").isDir());
    EXPECT_TRUE(IsDirectory("h:\\VANTAMSG\\newdir"));
    // A name that differs only in case counts as taken, although the host file system could hold
    // both.
    EXPECT_EQ(ErrorOf([] { MkDir("H:\\vantamsg\\NEWDIR"); }), RunErr::PathFileAccess);
    EXPECT_EQ(ErrorOf([] { MkDir("H:\\Nope\\Sub"); }), RunErr::PathNotFound);
    EXPECT_EQ(ErrorOf([] { RmDir("H:\\VantaMsg"); }), RunErr::PathFileAccess);  // not empty
    RmDir("h:\\vantamsg\\newdir");
    EXPECT_FALSE(QFileInfo::exists(h + "/VantaMsg/NewDir"));
    // A missing directory is PathNotFound even when only its last name is missing, unlike a
    // missing file, which is FileNotFound.
    EXPECT_EQ(ErrorOf([] { RmDir("H:\\VantaMsg\\NewDir"); }), RunErr::PathNotFound);
}

TEST_F(DosPathTest, FullDosPathAppliesCurrentDriveAndDirectory)
{
    EXPECT_EQ(CurDrive(), QChar('C'));
    EXPECT_EQ(CurDir(), "C:\\");
    ChDir("h:\\vantamsg\\MESSAGE");  // another drive's directory: current drive stays
    EXPECT_EQ(CurDrive(), QChar('C'));
    // The directory is kept as it was typed to ChDir, not in the spelling stored on disk
    // (VantaMsg/Message).
    EXPECT_EQ(CurDir('H'), "H:\\vantamsg\\MESSAGE");
    // With a drive letter but no leading backslash, the path starts from that drive's own current
    // directory, even while C: is the current drive.
    EXPECT_EQ(FullDosPath("H:USER1.MSG"), "H:\\vantamsg\\MESSAGE\\USER1.MSG");
    EXPECT_EQ(FullDosPath("H:..\\LUMETA.LMF"), "H:\\vantamsg\\LUMETA.LMF");
    ChDrive("h: [SERVER]");  // only the first letter counts
    EXPECT_EQ(CurDrive(), QChar('H'));
    EXPECT_EQ(FullDosPath("user1.msg"), "H:\\vantamsg\\MESSAGE\\user1.msg");
    // A leading backslash starts at the root of the current drive and leaves its current directory
    // out. Slashes become backslashes and "." steps vanish.
    EXPECT_EQ(FullDosPath("\\Mixed/./x"), "H:\\Mixed\\x");
    EXPECT_TRUE(PathExists("USER1.MSG"));
    ChDir("\\");
    EXPECT_EQ(CurDir(), "H:\\");

    EXPECT_EQ(ErrorOf([] { ChDrive("Q"); }), RunErr::DeviceUnavailable);
    EXPECT_EQ(ErrorOf([] { ChDir("H:\\Nope"); }), RunErr::PathNotFound);
    EXPECT_EQ(ErrorOf([] { ChDir("H:\\VantaMsg\\LUMETA.LMF"); }), RunErr::PathNotFound);
    EXPECT_EQ(ErrorOf([] { FullDosPath("Q:\\X"); }), RunErr::DeviceUnavailable);
    // None of the failed calls above may have moved the current drive.
    EXPECT_EQ(CurDrive(), QChar('H'));

    ResetEnvironment();  // a fresh start forgets drive and directories
    EXPECT_EQ(CurDrive(), QChar('C'));
    EXPECT_EQ(CurDir('H'), "H:\\");
}

TEST_F(DosPathTest, DriveWhoseDirectoryIsGoneIsNotReady)
{
    const QString share = env.scratch() + "/share";
    QDir().mkpath(share);
    env.mapDrive('S', share);
    // The drive's entry stays behind and now leads nowhere. The drive therefore still exists, and
    // using it gives DiskNotReady rather than the DeviceUnavailable of a letter that was never
    // mapped.
    QDir(share).removeRecursively();
    EXPECT_TRUE(DriveExists('S'));
    EXPECT_EQ(ErrorOf([] { ChDrive("S:"); }), RunErr::DiskNotReady);
    EXPECT_EQ(ErrorOf([] { HostPath("S:\\X", false); }), RunErr::DiskNotReady);
    // On a working drive a missing directory merely lists as empty; a drive that cannot be read
    // must raise an error instead.
    EXPECT_EQ(ErrorOf([] { Dir("S:\\*.*"); }), RunErr::DiskNotReady);
}

TEST_F(DosPathTest, MapAndUnmap)
{
    EXPECT_FALSE(DriveExists('K'));
    EXPECT_EQ(DriveTarget('K'), "");
    // The target has to be an existing directory: a missing path and a plain file are refused
    // alike.
    EXPECT_EQ(ErrorOf([&] { MapDrive('K', env.scratch() + "/missing"); }), RunErr::PathNotFound);
    EXPECT_EQ(ErrorOf([&] { MapDrive('K', h + "/VantaMsg/LUMETA.LMF"); }), RunErr::PathNotFound);
    MapDrive('k', h + "/VantaMsg");
    EXPECT_TRUE(PathExists("K:\\lumeta.lmf"));
    MapDrive('K', h + "/Mixed");  // remapping replaces the link
    EXPECT_TRUE(PathExists("K:\\FILE.TXT"));
    EXPECT_FALSE(PathExists("K:\\LUMETA.LMF"));
    UnmapDrive('K');
    EXPECT_FALSE(DriveExists('K'));
    EXPECT_EQ(ErrorOf([] { UnmapDrive('K'); }), RunErr::DeviceUnavailable);
    EXPECT_TRUE(QFileInfo(h + "/Mixed/file.txt").exists());  // unmapping never touches the files
}

// Exit status of `f` run in a forked child, which starts with this process's drives known.
int InChild(const std::function<bool()>& f)
{
    const pid_t pid = ::fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent, so the test program's own output and clean-up are not repeated.
    if (pid == 0)
        ::_exit(f() ? 0 : 1);
    int status = -1;
    // A failed fork, a failed wait and a child killed by a signal all give -1, which no exit
    // status (0 to 255) can be mistaken for.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                             : -1;
}

// Changes another process makes to drive K: (mapped to h/VantaMsg here), each seen by the next use.
void ExpectChangesElsewhereSeen(const QString& h, const QString& root)
{
    MapDrive('K', h + "/VantaMsg");
    // This use comes before the first change, so the parent already knows the drive and has
    // something out of date to notice.
    ASSERT_TRUE(PathExists("K:\\LUMETA.LMF"));
    ASSERT_EQ(InChild([&] {
                  MapDrive('K', h + "/Mixed");
                  return true;
              }),
              0);
    EXPECT_TRUE(PathExists("K:\\FILE.TXT"));
    EXPECT_FALSE(PathExists("K:\\LUMETA.LMF"));

    // The drive's directory moved away and another made in its place, as a share mounted there.
    ASSERT_EQ(InChild([&] {
                  // The link's text stays the same here; only the directory behind that path is a
                  // different one. Comparing link targets would miss the change, and file.txt
                  // would still be found in the directory moved away.
                  return QDir().rename(h + "/Mixed", h + "/Mixed.old") && QDir().mkdir(h + "/Mixed")
                         && QFile(h + "/Mixed/NEW.TXT").open(QIODevice::WriteOnly);
              }),
              0);
    EXPECT_TRUE(PathExists("K:\\NEW.TXT"));
    EXPECT_FALSE(PathExists("K:\\FILE.TXT"));

    // The entry replaced by a directory of its own.
    ASSERT_EQ(InChild([&] {
                  const QString entry = root + "/drives/k:";
                  // Removing the entry deletes the link, not the directory it leads to. Opening
                  // the file for writing creates it empty, and the temporary closes it at once.
                  return QFile::remove(entry) && QDir().mkdir(entry)
                         && QFile(entry + "/OWN.TXT").open(QIODevice::WriteOnly);
              }),
              0);
    EXPECT_TRUE(PathExists("K:\\OWN.TXT"));
    EXPECT_FALSE(PathExists("K:\\NEW.TXT"));
}

// Drives are opened once per process; a change another process makes is seen by the next use.
TEST_F(DosPathTest, ADriveChangedElsewhereIsSeenAtOnce)
{
    ExpectChangesElsewhereSeen(h, env.root());

    // A child started before a change sees it too, and this process goes on seeing changes.
    ASSERT_TRUE(QDir(env.root() + "/drives/k:").removeRecursively());
    // The helper above leaves k: as a real directory, which is why it is cleared away before the
    // drive is mapped again.
    MapDrive('K', h + "/VantaMsg");
    // The two pipes fix the order: the child reports on ready once it has used the drive, and the
    // parent writes to go only after remapping. The child's second look is thus sure to follow the
    // change, without any sleeping.
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        char c;
        const bool before = PathExists("K:\\LUMETA.LMF");
        // The && chain runs left to right, so the drive is not looked at again until the parent's
        // byte has arrived. NEW.TXT is in Mixed since the helper ran.
        const bool after = ::write(ready[1], "r", 1) == 1 && ::read(go[0], &c, 1) == 1
                           && PathExists("K:\\NEW.TXT") && !PathExists("K:\\LUMETA.LMF");
        ::_exit(before && after ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    MapDrive('K', h + "/Mixed");
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
    // The parent has remapped the drive itself by now; a change from another process must still
    // get through afterwards.
    ASSERT_EQ(InChild([&] {
                  MapDrive('K', h + "/VantaMsg");
                  return true;
              }),
              0);
    EXPECT_TRUE(PathExists("K:\\LUMETA.LMF"));
}

// Without the watch (a command line's process) every use looks at the drive again.
TEST_F(DosPathTest, WithoutTheWatchADriveChangedElsewhereIsSeenAtOnce)
{
    WatchDrives(false);
    ExpectChangesElsewhereSeen(h, env.root());
    // A failed ASSERT in the helper returns only from the helper, so the watch is turned on again
    // for later tests in either case.
    WatchDrives(true);
}

TEST_F(DosPathTest, DirListsByPatternAndKind)
{
    Touch(h + "/VantaMsg/VantaMsg.ini");
    Touch(h + "/VantaMsg/README");
    // "*.*" also matches README, which has no dot, and the Message directory is left out because
    // files are the default kind. Names come back sorted and in their stored spelling.
    EXPECT_EQ(Dir("H:\\VantaMsg\\*.*"), QStringList({"LUMETA.LMF", "README", "VantaMsg.ini"}));
    EXPECT_EQ(Dir("h:\\vantamsg\\"), QStringList({"LUMETA.LMF", "README", "VantaMsg.ini"}));
    EXPECT_EQ(Dir("H:\\VantaMsg\\*.INI"), QStringList({"VantaMsg.ini"}));
    EXPECT_EQ(Dir("H:\\VantaMsg\\lumeta.???"), QStringList({"LUMETA.LMF"}));
    EXPECT_EQ(Dir("H:\\VantaMsg\\README.*"), QStringList({"README"}));
    EXPECT_EQ(Dir("H:\\VantaMsg\\*", DirKind::Directories), QStringList({"Message"}));
    // Three files and the Message directory.
    EXPECT_EQ(Dir("H:\\VantaMsg\\*", DirKind::Any).size(), 4);
    // Without a wildcard the last name is itself the pattern: it finds the directory under that
    // name, not what is inside it, and so nothing when files are asked for.
    EXPECT_EQ(Dir("H:\\vantamsg", DirKind::Directories), QStringList({"VantaMsg"}));
    EXPECT_EQ(Dir("H:\\vantamsg", DirKind::Files), QStringList());
    EXPECT_EQ(Dir("H:\\VantaMsg\\lumeta.lmf"), QStringList({"LUMETA.LMF"}));
    EXPECT_EQ(Dir("H:\\Nope\\*.*"), QStringList());  // missing directory: nothing
    EXPECT_EQ(ErrorOf([] { Dir("Q:\\*.*"); }), RunErr::DeviceUnavailable);
    EXPECT_EQ(ErrorOf([] { Dir("H:\\a|b\\*.*"); }), RunErr::BadFileName);
    EXPECT_EQ(ErrorOf([] { Dir("H:\\*\\X"); }), RunErr::BadFileName);  // wildcards only at the end
}

TEST_F(DosPathTest, KillCopyAndLength)
{
    Touch(h + "/Mixed/a.tmp", "12345");
    Touch(h + "/Mixed/b.tmp");
    EXPECT_EQ(FileLen("h:\\mixed\\A.TMP"), 5);
    FileCopy("H:\\Mixed\\A.TMP", "H:\\VantaMsg\\Copy.Tmp");
    EXPECT_EQ(env.readFile("H:\\VANTAMSG\\COPY.TMP"), QByteArray("12345"));
    // The copy takes over the source's modification time instead of the time of copying.
    EXPECT_EQ(QFileInfo(h + "/VantaMsg/Copy.Tmp").lastModified(),
              QFileInfo(h + "/Mixed/a.tmp").lastModified());
    Touch(h + "/Mixed/run.sh", "#!/bin/sh\n");
    QFile::setPermissions(h + "/Mixed/run.sh",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FileCopy("H:\\Mixed\\RUN.SH", "H:\\VantaMsg\\run.sh");  // a program stays executable
    // The mask keeps the owner, group and other bits and leaves out Qt's user bits (0x0700), which
    // describe whoever runs the test.
    EXPECT_EQ(QFileInfo(h + "/VantaMsg/run.sh").permissions() & 0x7077,  // owner and others
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Removed here so that the listing after the wildcard Kill below finds file.txt alone.
    Kill("H:\\Mixed\\RUN.SH");
    Touch(h + "/Mixed/a.tmp", "abc");
    // Three bytes go over the five copied earlier, so the check below also shows that no old tail
    // is left.
    FileCopy("H:\\Mixed\\a.tmp", "H:\\VantaMsg\\copy.tmp");  // onto the existing name, any case
    EXPECT_EQ(env.readFile("H:\\VantaMsg\\Copy.Tmp"), QByteArray("abc"));
    EXPECT_FALSE(QFileInfo::exists(h + "/VantaMsg/copy.tmp"));
    // Both names lead to one file. Opening it for writing would empty it before it was read, so
    // the copy must be refused and the contents stay "abc".
    EXPECT_EQ(ErrorOf([] { FileCopy("H:\\Mixed\\A.TMP", "h:\\mixed\\a.tmp"); }),
              RunErr::PathFileAccess);
    EXPECT_EQ(env.readFile("H:\\Mixed\\a.tmp"), QByteArray("abc"));
    EXPECT_EQ(ErrorOf([] { FileCopy("H:\\Mixed\\none", "H:\\x"); }), RunErr::FileNotFound);
    EXPECT_EQ(ErrorOf([] { FileCopy("H:\\Mixed\\a.tmp", "H:\\Nope\\x"); }), RunErr::PathNotFound);

    // The pattern takes both a.tmp and b.tmp whatever their case. With nothing left to match, the
    // next Kill is FileNotFound.
    Kill("H:\\MIXED\\*.TMP");
    EXPECT_EQ(Dir("H:\\Mixed\\*.*"), QStringList({"file.txt"}));
    EXPECT_EQ(ErrorOf([] { Kill("H:\\Mixed\\a.tmp"); }), RunErr::FileNotFound);
    EXPECT_EQ(ErrorOf([] { Kill("H:\\Mixed"); }), RunErr::FileNotFound);  // a directory
    EXPECT_EQ(ErrorOf([] { Kill("H:\\Nope\\a.tmp"); }), RunErr::PathNotFound);
    EXPECT_EQ(ErrorOf([] { FileLen("H:\\Mixed\\a.tmp"); }), RunErr::FileNotFound);
}

TEST_F(DosPathTest, EnvironmentRootFollowsPrefix)
{
    // A second fixture switches the root; the first one's drives are not visible in it.
    {
        // The inner environment lasts only for this block; when it is destroyed the outer root has
        // to be back in force, which the check after the block shows through H:.
        TestEnv other;
        EXPECT_NE(other.root(), env.root());
        EXPECT_FALSE(DriveExists('H'));
        EXPECT_TRUE(DriveExists('C'));
    }
    EXPECT_TRUE(DriveExists('H'));
}

TEST(MsgDriveCommand, MapsListsUnmapsAndExplainsMistakes)
{
    TestEnv env;
    const QString exe = QStringLiteral(VANTAMSG_BUILD_DIR "/platform/msgdrive");
    if (!QFileInfo(exe).isExecutable())
        GTEST_SKIP() << "msgdrive not built";
    auto run = [&](const QStringList& args, QString* err = nullptr, QString* out = nullptr) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Gives the program the same root as this process, so each side sees the drives the other
        // maps.
        e.insert("VANTAMSG_PREFIX", env.root());
        p.setProcessEnvironment(e);
        p.start(exe, args);
        p.waitForFinished(20000);
        // Callers pass a pointer only for the stream they check; the text of an earlier run is
        // replaced.
        if (err)
            *err = QString::fromLocal8Bit(p.readAllStandardError());
        if (out)
            *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitCode();
    };
    const QString office = env.scratch() + "/office";
    QDir().mkpath(office);
    QString err, out;
    EXPECT_EQ(run({"map", "h:", office}), 0);
    // The mapping was made by the other process and is read back through this one's own calls.
    EXPECT_EQ(QFileInfo(DriveTarget('H')).canonicalFilePath(),
              QFileInfo(office).canonicalFilePath());
    EXPECT_EQ(run({"list"}, nullptr, &out), 0);
    EXPECT_TRUE(out.contains("h:")) << out.toStdString();
    EXPECT_TRUE(out.contains("c:")) << out.toStdString();

    // Status 2 stands for a mistake in the command line, such as a bad drive letter or an unknown
    // command; 1 for a well-formed request that could not be carried out.
    EXPECT_EQ(run({"map", "hh:", office}, &err), 2);
    EXPECT_TRUE(err.contains("not a drive letter")) << err.toStdString();
    EXPECT_EQ(run({"map", "k:", office + "/missing"}, &err), 1);
    EXPECT_TRUE(err.contains("does not exist")) << err.toStdString();
    EXPECT_FALSE(DriveExists('K'));

    EXPECT_EQ(run({"unmap", "H:"}), 0);
    EXPECT_FALSE(DriveExists('H'));
    EXPECT_EQ(run({"unmap", "h:"}, &err), 1);
    EXPECT_TRUE(err.contains("not mapped")) << err.toStdString();
    EXPECT_EQ(run({"frobnicate"}, &err), 2);
    // The whole text is compared, so rewording the message or its hint means changing this test
    // too.
    EXPECT_EQ(err, "msgdrive: unknown command frobnicate\nTry 'msgdrive --help' for more "
                   "information.\n");
}

}  // namespace
