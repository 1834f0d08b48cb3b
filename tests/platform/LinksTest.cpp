// Symbolic links and second names of files (hard links) planted inside a drive: every file
// operation refuses them and leaves the files they point at as they were. FIFOs and sockets
// under a file's name: every operation refuses them at once, instead of waiting for a writer. Run once with openat2
// and once with the walk of single names that stands in for it on kernels without it.
#include "ErrorOf.h"
#include "TestEnv.h"
#include "platform/drives/DosPath.h"
#include "platform/drives/DriveFiles.h"
#include "platform/files/Files.h"
#include "platform/files/Profile.h"
#include "platform/runtime/RunError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;

namespace {

void Write(const QString& hostPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(hostPath).path());
    QFile f(hostPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every name under a host directory with its bytes ("" for directories).
QMap<QString, QByteArray> Tree(const QString& dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        out[p.mid(dir.size())] =
            QFileInfo(p).isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return out;
}

mode_t Mode(const QString& hostPath)
{
    struct stat st;
    return ::stat(QFile::encodeName(hostPath).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

const QByteArray OutsideIni = "[Config]\r\nUserId=Outside\r\n";

class LinksTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        h = env.mapDrive('H');
        outside = env.scratch() + "/outside";
        Write(outside + "/victim.ini", OutsideIni);
        Write(outside + "/dir/FILE.LMI", "outside record");
        Write(h + "/SHARE/REAL.LMF", "inside");
        Write(h + "/SHARE/OTHER.LMF", "other");
        // The links a share user could plant: to a file, to a directory, to a name that does
        // not exist yet, one that climbs out by a relative target, and one to another file of
        // the share (two users' message files made one).
        Plant(outside + "/victim.ini", "SHARE/LINK.LMF");
        Plant(outside + "/dir", "SHARE/LINKDIR");
        Plant(outside + "/new.ini", "SHARE/DANGLE.INI");
        Plant("../../outside/victim.ini", "SHARE/UP.INI");
        Plant("OTHER.LMF", "SHARE/ALIAS.LMF");
        before = Tree(outside);
    }
    SeamChange nameWalk{&Seams::nameWalk, GetParam()};

    void Plant(const QString& target, const QString& name)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(h + "/" + name).constData()),
                  0);
    }

    TestEnv env;
    QString h, outside;
    QMap<QString, QByteArray> before;
};

struct LinkCase {
    const char* what;
    std::function<void()> step;  // throws the operation's error
};

// A case that opens `dos` as a record file and writes its first record.
std::function<void()> openRandom(const char* dos, Access access)
{
    return [=] {
        RandomFile f;
        f.Open(QString::fromLatin1(dos), 45, access);
        f.Put(1, "written");
    };
}

TEST_P(LinksTest, EveryOperationRefusesALinkAndLeavesItsTargetAlone)
{
    const LinkCase cases[] = {
        {"record file that is a link", openRandom("H:\\SHARE\\LINK.LMF", Access::ReadWrite)},
        {"found in another case", openRandom("h:\\share\\link.lmf", Access::ReadWrite)},
        {"read of a link",
         [] {
             BinaryFile f;
             f.Open("H:\\SHARE\\LINK.LMF", Access::Read);
         }},
        {"link to another file of the share",
         openRandom("H:\\SHARE\\ALIAS.LMF", Access::ReadWrite)},
        {"relative link out of the share", openRandom("H:\\SHARE\\UP.INI", Access::Write)},
        {"file in a linked directory",
         openRandom("H:\\SHARE\\LINKDIR\\FILE.LMI", Access::ReadWrite)},
        {"new file in a linked directory",
         openRandom("H:\\SHARE\\LinkDir\\NEW.LMI", Access::ReadWrite)},
        {"new file through a dangling link", openRandom("H:\\SHARE\\DANGLE.INI", Access::Write)},
        {"sequential output (empties)",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\LINK.LMF", SequentialFile::Output);
         }},
        {"sequential append",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\DANGLE.INI", SequentialFile::Append);
         }},
        {"directory in a linked directory", [] { MkDir("H:\\SHARE\\LINKDIR\\SUB"); }},
        {"listing of a linked directory", [] { Dir("H:\\SHARE\\LINKDIR\\*.*"); }},
        {"change into a linked directory", [] { ChDir("H:\\SHARE\\LINKDIR"); }},
        {"removal of a linked directory", [] { RmDir("H:\\SHARE\\LINKDIR"); }},
        {"copy from a link", [] { FileCopy("H:\\SHARE\\LINK.LMF", "H:\\SHARE\\COPY.LMF"); }},
        {"copy onto a link", [] { FileCopy("H:\\SHARE\\REAL.LMF", "H:\\SHARE\\LINK.LMF"); }},
        {"copy through a dangling link",
         [] { FileCopy("H:\\SHARE\\REAL.LMF", "H:\\SHARE\\DANGLE.INI"); }},
        {"copy into a linked directory",
         [] { FileCopy("H:\\SHARE\\REAL.LMF", "H:\\SHARE\\LINKDIR\\FILE.LMI"); }},
        {"delete of a link", [] { Kill("H:\\SHARE\\LINK.LMF"); }},
        {"delete in a linked directory", [] { Kill("H:\\SHARE\\LINKDIR\\FILE.LMI"); }},
        {"delete by pattern meeting a link", [] { Kill("H:\\SHARE\\*.LMF"); }},
        {"length of a link", [] { FileLen("H:\\SHARE\\LINK.LMF"); }},
        {"host path of a link", [] { HostPath("H:\\SHARE\\LINK.LMF"); }},
        {"host path through a linked directory",
         [] { HostPath("H:\\SHARE\\LINKDIR\\NEW.LMI", false); }},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(c.step), RunErr::PathFileAccess);
        EXPECT_EQ(Tree(outside), before);
    }
    // Nothing was written or deleted inside either, and the links are still there.
    EXPECT_EQ(env.readFile("H:\\SHARE\\REAL.LMF"), QByteArray("inside"));
    EXPECT_EQ(env.readFile("H:\\SHARE\\OTHER.LMF"), QByteArray("other"));
    EXPECT_FALSE(QFileInfo::exists(h + "/SHARE/COPY.LMF"));
    EXPECT_TRUE(QFileInfo(h + "/SHARE/LINK.LMF").isSymLink());
    EXPECT_TRUE(QFileInfo(h + "/SHARE/LINKDIR").isSymLink());
}

TEST_P(LinksTest, TestsAndListingsNeverLookThroughALink)
{
    EXPECT_FALSE(PathExists("H:\\SHARE\\LINK.LMF"));
    EXPECT_FALSE(PathExists("H:\\SHARE\\LINKDIR\\FILE.LMI"));
    EXPECT_FALSE(IsDirectory("H:\\SHARE\\LINKDIR"));
    // A listing names a link without following it, so the copy or delete that uses the name
    // refuses it instead of leaving it out unnoticed; a linked directory is no directory.
    EXPECT_EQ(Dir("H:\\SHARE\\*.LMF"),
              QStringList({"ALIAS.LMF", "LINK.LMF", "OTHER.LMF", "REAL.LMF"}));
    EXPECT_EQ(Dir("H:\\SHARE\\*", DirKind::Directories), QStringList());
    EXPECT_TRUE(PathExists("H:\\SHARE\\REAL.LMF"));
}

TEST_P(LinksTest, ProfilesNeitherReadNorWriteThroughALink)
{
    for (const char* ini : {"H:\\SHARE\\UP.INI", "H:\\SHARE\\LINK.LMF", "H:\\SHARE\\DANGLE.INI",
                            "H:\\SHARE\\LINKDIR\\VMShare.ini"}) {
        SCOPED_TRACE(ini);
        QString buffer(64, QLatin1Char(' '));
        const int n = GetPrivateProfileString("Config", "UserId", "none", buffer, 64,
                                              QString::fromLatin1(ini));
        EXPECT_EQ(buffer.left(n), "none");
        EXPECT_FALSE(
            WritePrivateProfileString("Config", "UserId", "Mallory", QString::fromLatin1(ini)));
        EXPECT_EQ(Tree(outside), before);
    }
    EXPECT_EQ(Tree(h + "/SHARE").size(), 7);  // no temporary file left behind
}

TEST_P(LinksTest, TheDrivesOwnLinkIsFollowedAndCaseStillFolds)
{
    // H: itself is a link in drives/; a share mounted over its directory is seen at once.
    RandomFile f;
    f.Open("h:\\share\\real.lmf", 6, Access::Read);
    QByteArray rec;
    EXPECT_TRUE(f.Get(1, rec));
    EXPECT_EQ(rec, QByteArray("inside"));
    f.Close();
    ASSERT_TRUE(QDir().rename(h, h + ".old"));
    Write(h + "/Mounted/NEW.LMF", "mounted");
    EXPECT_EQ(env.readFile("H:\\MOUNTED\\new.lmf"), QByteArray("mounted"));
    EXPECT_FALSE(PathExists("H:\\SHARE\\REAL.LMF"));
}

TEST_P(LinksTest, AFileWithASecondNameIsNeitherReadNorWritten)
{
    // Hard links: a person's profile outside the share, and two files of the share made one.
    for (const auto& [target, name] : {std::pair{outside + "/victim.ini", "SHARE/HARD.LMF"},
                                       {outside + "/victim.ini", "SHARE/HARD.INI"},
                                       {h + "/SHARE/OTHER.LMF", "SHARE/TWIN.LMF"}})
        ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                         QFile::encodeName(h + "/" + name).constData()),
                  0)
            << name;
    const LinkCase cases[] = {
        {"record file", openRandom("H:\\SHARE\\HARD.LMF", Access::ReadWrite)},
        {"found in another case", openRandom("h:\\share\\hard.lmf", Access::ReadWrite)},
        {"another file of the share", openRandom("H:\\SHARE\\TWIN.LMF", Access::ReadWrite)},
        {"read",
         [] {
             BinaryFile f;
             f.Open("H:\\SHARE\\HARD.LMF", Access::Read);
         }},
        {"sequential output (empties)",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\HARD.LMF", SequentialFile::Output);
         }},
        {"sequential append",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\HARD.LMF", SequentialFile::Append);
         }},
        {"copy from it", [] { FileCopy("H:\\SHARE\\HARD.LMF", "H:\\SHARE\\COPY.LMF"); }},
        {"copy onto it", [] { FileCopy("H:\\SHARE\\REAL.LMF", "H:\\SHARE\\HARD.LMF"); }},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(c.step), RunErr::PathFileAccess);
        EXPECT_EQ(Tree(outside), before);
    }
    QString buffer(64, QLatin1Char(' '));
    EXPECT_EQ(buffer.left(GetPrivateProfileString("Config", "UserId", "none", buffer, 64,
                                                  "H:\\SHARE\\HARD.INI")),
              "none");
    EXPECT_FALSE(WritePrivateProfileString("Config", "UserId", "Mallory", "H:\\SHARE\\HARD.INI"));
    EXPECT_EQ(Tree(outside), before);
    EXPECT_EQ(env.readFile("H:\\SHARE\\OTHER.LMF"), QByteArray("other"));
    EXPECT_FALSE(QFileInfo::exists(h + "/SHARE/COPY.LMF"));

    // A test of the name reads nothing; a delete takes only the share's name away.
    EXPECT_TRUE(PathExists("H:\\SHARE\\HARD.LMF"));
    Kill("H:\\SHARE\\HARD.LMF");
    EXPECT_FALSE(QFileInfo::exists(h + "/SHARE/HARD.LMF"));
    EXPECT_EQ(Tree(outside), before);
    // Once it is the file's only name again, it is used as any other.
    Kill("H:\\SHARE\\HARD.INI");
    EXPECT_EQ(env.readFile("H:\\SHARE\\TWIN.LMF"), QByteArray("other"));
    EXPECT_EQ(ErrorOf([] {
                  BinaryFile f;
                  f.Open("H:\\SHARE\\TWIN.LMF", Access::Read);
              }),
              RunErr::PathFileAccess);
    Kill("H:\\SHARE\\OTHER.LMF");
    BinaryFile twin;
    twin.Open("H:\\SHARE\\TWIN.LMF", Access::Read);
    EXPECT_EQ(twin.Lof(), 5);
}

TEST_P(LinksTest, AFifoOrASocketIsRefusedWithoutWaiting)
{
    for (const char* name : {"SHARE/PIPE.LMF", "SHARE/PIPE.INI"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(h + "/" + name).constData(), 0666), 0);
    const QByteArray socketPath = QFile::encodeName(h + "/SHARE/SOCKET.LMF");
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof a.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), a.sun_path);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ::close(s);

    const LinkCase cases[] = {
        {"record file", openRandom("H:\\SHARE\\PIPE.LMF", Access::ReadWrite)},
        {"found in another case", openRandom("h:\\share\\pipe.lmf", Access::ReadWrite)},
        {"write only, no reader", openRandom("H:\\SHARE\\PIPE.LMF", Access::Write)},
        {"read",
         [] {
             BinaryFile f;
             f.Open("H:\\SHARE\\PIPE.LMF", Access::Read);
         }},
        {"sequential input",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\PIPE.LMF", SequentialFile::Input);
         }},
        {"sequential output (empties)",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\PIPE.LMF", SequentialFile::Output);
         }},
        {"sequential append",
         [] {
             SequentialFile f;
             f.Open("H:\\SHARE\\PIPE.LMF", SequentialFile::Append);
         }},
        {"whole file (a picture, the help)", [] { ReadWholeFile("H:\\SHARE\\PIPE.LMF"); }},
        {"socket", openRandom("H:\\SHARE\\SOCKET.LMF", Access::ReadWrite)},
        {"socket read",
         [] {
             BinaryFile f;
             f.Open("H:\\SHARE\\SOCKET.LMF", Access::Read);
         }},
        {"copy from it", [] { FileCopy("H:\\SHARE\\PIPE.LMF", "H:\\SHARE\\COPY.LMF"); }},
        {"copy onto it", [] { FileCopy("H:\\SHARE\\REAL.LMF", "H:\\SHARE\\PIPE.LMF"); }},
        {"copy onto a socket", [] { FileCopy("H:\\SHARE\\REAL.LMF", "H:\\SHARE\\SOCKET.LMF"); }},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(c.step), RunErr::PathFileAccess);
    }
    for (const char* ini : {"H:\\SHARE\\PIPE.INI", "H:\\SHARE\\SOCKET.LMF"}) {
        SCOPED_TRACE(ini);
        const QString file = QString::fromLatin1(ini);
        QString buffer(64, QLatin1Char(' '));
        EXPECT_EQ(
            buffer.left(GetPrivateProfileString("Config", "UserId", "none", buffer, 64, file)),
            "none");
        EXPECT_EQ(buffer.left(GetPrivateProfileKey("Config", "UserId", "none", buffer, 64, file)),
                  "none");
        EXPECT_FALSE(ProfileTooLarge(file));
        EXPECT_FALSE(WritePrivateProfileString("Config", "UserId", "Mallory", file));
    }
    EXPECT_FALSE(IsRangeLockedByOther("H:\\SHARE\\PIPE.LMF", 0, 1));
    // Listed as files, so that a copy of the folder refuses them instead of leaving them out.
    EXPECT_EQ(Dir("H:\\SHARE\\*.LMF"), QStringList({"ALIAS.LMF", "LINK.LMF", "OTHER.LMF",
                                                    "PIPE.LMF", "REAL.LMF", "SOCKET.LMF"}));
    EXPECT_EQ(Dir("H:\\SHARE\\PIPE.INI"), QStringList({"PIPE.INI"}));
    // A regular file is opened as asked: blocking again, appending where asked.
    for (const int flags : {O_RDONLY, O_WRONLY | O_APPEND}) {
        const HostFd fd = OpenDos("H:\\SHARE\\REAL.LMF", flags);
        const int status = ::fcntl(fd.get(), F_GETFL);
        EXPECT_EQ(status & O_NONBLOCK, 0);
        EXPECT_EQ(status & O_APPEND, flags & O_APPEND);
    }
    // Nothing was made or replaced: the entries are what they were, and no copy appeared.
    EXPECT_EQ(env.readFile("H:\\SHARE\\REAL.LMF"), QByteArray("inside"));
    EXPECT_FALSE(QFileInfo::exists(h + "/SHARE/COPY.LMF"));
    for (const char* name : {"SHARE/PIPE.LMF", "SHARE/PIPE.INI", "SHARE/SOCKET.LMF"}) {
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(h + "/" + name).constData(), &st), 0) << name;
        EXPECT_FALSE(S_ISREG(st.st_mode)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Resolution, LinksTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "NameWalk" : "Openat2";
                         });

TEST(ReadOnlyProfile, AWriteIsRefusedAndTheFileKeptAsItWas)
{
    TestEnv env;
    const QString h = env.mapDrive('H');
    const QByteArray shared = "[Users List]\r\nNoUsers=0\r\nUser0=Ann Brown,1\r\n";
    env.writeFile("H:\\VANTAMSG\\VMShare.ini", shared);
    const QString host = h + "/VANTAMSG/VMShare.ini";
    ASSERT_EQ(::chmod(QFile::encodeName(host).constData(), 0444), 0);
    // Refused even for root, whom the permission alone would not stop.
    EXPECT_FALSE(
        WritePrivateProfileString("Users List", "NoUsers", "1", "H:\\VANTAMSG\\VMShare.ini"));
    EXPECT_FALSE(WritePrivateProfileString("Users List", "User1", "John Smith,2",
                                           "H:\\VANTAMSG\\VMShare.ini"));
    EXPECT_EQ(env.readFile("H:\\VANTAMSG\\VMShare.ini"), shared);
    EXPECT_EQ(Mode(host), 0444u);
    EXPECT_EQ(
        QDir(h + "/VANTAMSG").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"VMShare.ini"}));
    // Once it may be written again, the write goes through.
    ASSERT_EQ(::chmod(QFile::encodeName(host).constData(), 0644), 0);
    EXPECT_TRUE(
        WritePrivateProfileString("Users List", "NoUsers", "1", "H:\\VANTAMSG\\VMShare.ini"));
    QString buffer(16, QLatin1Char(' '));
    EXPECT_EQ(buffer.left(GetPrivateProfileString("Users List", "NoUsers", "", buffer, 16,
                                                  "H:\\VANTAMSG\\VMShare.ini")),
              "1");
    EXPECT_EQ(Mode(host), 0644u);  // the new file keeps the old one's permissions
}

}  // namespace
