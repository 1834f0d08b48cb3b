// The modes and groups of what the path services create: private inside the environment root,
// the folder's group and read/write on a share, whatever the umask; a replaced file keeps the
// group and mode of the one it replaces.
#include "TestEnv.h"
#include "platform/drives/DosPath.h"
#include "platform/files/FileAccess.h"
#include "platform/files/Files.h"
#include "platform/files/Profile.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Looks at the path itself with lstat, so a symbolic link would report its own mode. When the path
// is missing the zeroed struct comes back, and mode 0 matches no expectation here.
struct stat StatOf(const QString& hostPath)
{
    struct stat st {};
    ::lstat(QFile::encodeName(hostPath).constData(), &st);
    return st;
}

// The mask drops the file type but keeps the setgid bit: a regular file's 0100600 becomes 0600, a
// shared folder still shows 02770.
unsigned ModeOf(const QString& hostPath) { return StatOf(hostPath).st_mode & 07777; }

// The umask of a fresh login, whatever the test runner has.
class FileModesTest : public ::testing::Test {
protected:
    // With 022 in force a plain create could never give 0660, only 0640, so the group write bit
    // expected on shares must be set past the umask.
    void SetUp() override { old_ = ::umask(022); }
    // The umask belongs to the whole process, so later tests would inherit it.
    void TearDown() override { ::umask(old_); }

    // What each kind of creation leaves in folder `dos` (made already).
    void createEach(const QString& dos)
    {
        RandomFile f;
        f.Open(dos + "\\USERS.LMF", 45);
        f.Close();
        SequentialFile s;
        s.Open(dos + "\\LIST.TXT", SequentialFile::Output);
        s.Close();
        // A failed assertion leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(WritePrivateProfileString("Users List", "NoUsers", "-1", dos + "\\NEW.INI"));
        MkDir(dos + "\\Message");
    }

    mode_t old_ = 0;
};

TEST_F(FileModesTest, InsideTheEnvironmentRootAllIsTheAccountsAlone)
{
    TestEnv env;
    EXPECT_EQ(ModeOf(env.root()), 0700u);
    for (const char* dir : {"/drives", "/drive_c", "/drive_c/WINDOWS", "/drive_c/WINDOWS/SYSTEM"})
        EXPECT_EQ(ModeOf(env.root() + dir), 0700u) << dir;
    MkDir("C:\\VANTAMSG");
    ASSERT_NO_FATAL_FAILURE(createEach("C:\\VANTAMSG"));
    // No file is named in this call; its result is looked for in WIN.INI below.
    ASSERT_TRUE(WriteProfileString("VantaMessage", "Directory", "C:\\VANTAMSG"));
    for (const char* file : {"C:\\VANTAMSG", "C:\\VANTAMSG\\Message"})
        EXPECT_EQ(ModeOf(env.hostPath(file)), 0700u) << file;
    for (const char* file : {"C:\\VANTAMSG\\USERS.LMF", "C:\\VANTAMSG\\LIST.TXT",
                             "C:\\VANTAMSG\\NEW.INI", "C:\\WINDOWS\\WIN.INI"})
        EXPECT_EQ(ModeOf(env.hostPath(file)), 0600u) << file;

    // A program copied in stays executable, for this account only.
    const QString kit = env.mapDrive('A');
    QFile program(kit + "/kivora.exe");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    // Of 0755 the copy keeps the owner's bits alone, giving 0700 rather than the 0600 of other
    // files.
    ASSERT_EQ(::chmod(QFile::encodeName(kit + "/kivora.exe").constData(), 0755), 0);
    FileCopy("A:\\kivora.exe", "C:\\VANTAMSG\\kivora.exe");
    EXPECT_EQ(ModeOf(env.hostPath("C:\\VANTAMSG\\kivora.exe")), 0700u);
}

TEST_F(FileModesTest, AnExistingRootKeepsItsModeWithAWarningWhenOthersMayLook)
{
    TestEnv env;
    const QString root = env.scratch() + "/open";
    ASSERT_EQ(::mkdir(QFile::encodeName(root).constData(), 0755), 0);
    // Static because a message handler is a plain function pointer and its lambda cannot capture;
    // cleared in case the test is repeated in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    ::setenv("VANTAMSG_PREFIX", QFile::encodeName(root).constData(), 1);
    ResetEnvironment();
    EnvRoot();
    // Put back before the checks, so that a failed assertion cannot leave the handler installed.
    qInstallMessageHandler(old);
    EXPECT_EQ(ModeOf(root), 0755u);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(root + " is open to other accounts (mode 755)"))
        << warnings[0].toStdString();
    // What is made in it is private all the same.
    EXPECT_EQ(ModeOf(root + "/drive_c"), 0700u);
}

TEST_F(FileModesTest, OnAShareWhatIsMadeTakesTheFoldersGroupAndReadWrite)
{
    TestEnv env;
    struct Case {
        mode_t folder;
        unsigned file, dir;
    };
    // Files get the folder's mode without execute and setgid bits, 02775 & 0666 = 0664; subfolders
    // get it whole, so setgid carries on downwards.
    for (const Case c :
         {Case{02770, 0660, 02770}, Case{02775, 0664, 02775}, Case{0700, 0600, 0700}}) {
        // The trace prints the mode in decimal: 1528 is 02770.
        SCOPED_TRACE(c.folder);
        const QString share =
            env.mapDrive('H', env.scratch() + "/share" + QString::number(c.folder, 8));
        // Set by chmod, which the umask does not touch.
        ASSERT_EQ(::chmod(QFile::encodeName(share).constData(), c.folder), 0);
        ASSERT_NO_FATAL_FAILURE(createEach("H:\\"));
        for (const char* file : {"/USERS.LMF", "/LIST.TXT", "/NEW.INI"})
            EXPECT_EQ(ModeOf(share + file), c.file) << file;
        EXPECT_EQ(ModeOf(share + "/Message"), c.dir);
        EXPECT_EQ(StatOf(share + "/USERS.LMF").st_gid, StatOf(share).st_gid);
    }
}

TEST_F(FileModesTest, AReplacedFileKeepsTheGroupAndModeOfTheOneItReplaces)
{
    TestEnv env;
    const QString share = env.mapDrive('H');
    ASSERT_TRUE(WritePrivateProfileString("Users List", "NoUsers", "-1", "H:\\VMShare.ini"));
    const QByteArray file = QFile::encodeName(share + "/VMShare.ini");
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);
    // Another group than this account's own: root may give any, others one of theirs.
    gid_t group = ::getegid();
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    if (::geteuid() == 0)
        group = 47100;
    else if (n > 0)
        group = groups[n - 1];
    // An owner of -1 leaves the owner as it is.
    ASSERT_EQ(::chown(file.constData(), uid_t(-1), group), 0);
    const ino_t before = StatOf(share + "/VMShare.ini").st_ino;
    ASSERT_TRUE(WritePrivateProfileString("Users List", "NoUsers", "0", "H:\\VMShare.ini"));
    const struct stat after = StatOf(share + "/VMShare.ini");
    // Writing in place would keep mode and group anyway, so only a new inode gives the next two
    // checks meaning.
    EXPECT_NE(after.st_ino, before) << "the file is replaced, not written in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_gid, group);
}

}  // namespace
