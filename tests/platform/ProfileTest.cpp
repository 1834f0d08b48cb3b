#include "TestEnv.h"
#include "platform/files/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

const QByteArray kIni = "; written by hand\r\n"
                        "\r\n"
                        "[Config]\r\n"
                        "UserId=John Smith               \r\n"
                        "  ServerDir =  H:\\VANTAMSG\\  \r\n"
                        "Quoted=\"  spaced  \"\r\n"
                        "Empty=\r\n"
                        "Inline=value ; not a comment\r\n"
                        "\r\n"
                        "[Users List]\r\n"
                        "NoUsers= 0\r\n"
                        "User0=John Smith, 1\r\n";

QString Get(const QString& section, const QString& key, const QString& def, int size,
            const QString& file, int* count = nullptr)
{
    QString buffer(size, QLatin1Char(' '));
    int n = GetPrivateProfileString(section, key, def, buffer, size, file);
    // The one-key reader, which stops at the key, answers the same to the letter.
    QString direct(size, QLatin1Char(' '));
    EXPECT_EQ(GetPrivateProfileKey(section, key, def, direct, size, file), n);
    EXPECT_EQ(direct, buffer);
    if (count)
        *count = n;
    return buffer.left(n);
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.mapDrive('H');
        env.writeFile(ini, kIni);
    }
    TestEnv env;
    const QString ini = "H:\\VANTAMSG\\VantaMsg.ini";
};

struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    int size;
    const char* value;
};

TEST_F(ProfileTest, ReadTable)
{
    const ReadCase cases[] = {
        {"Config", "UserId", "", 128, "John Smith"},         // trailing blanks go
        {"CONFIG", "userid", "", 128, "John Smith"},         // names without case
        {"config", "ServerDir", "", 128, "H:\\VANTAMSG\\"},  // blanks around key and value
        {"Config", "Quoted", "", 128, "  spaced  "},         // one pair of quotes removed
        {"Config", "Empty", "dflt", 128, ""},                // present and empty: not the default
        {"Config", "Inline", "", 128, "value ; not a comment"},
        {"Config", "Missing", "dflt", 128, "dflt"},
        {"Config", "Missing", "dflt   ", 128, "dflt"},  // default without trailing blanks
        {"Nowhere", "UserId", "d", 128, "d"},
        {"Users List", "NoUsers", "", 50, "0"},
        {"users list", "USER0", "", 50, "John Smith, 1"},
        {"Config", "UserId", "", 5, "John"},  // cut to size - 1
        {"Config", "Missing", "default", 4, "def"},
        {"Config", "UserId", "", 1, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + std::to_string(c.size));
        int count = -1;
        QString v = Get(c.section, c.key, c.def, c.size, ini, &count);
        EXPECT_EQ(v, QString(c.value));
        EXPECT_EQ(count, int(strlen(c.value)));
    }
    EXPECT_EQ(Get("Config", "UserId", "dflt", 128, "H:\\VANTAMSG\\NONE.INI"), "dflt");  // no file
    EXPECT_EQ(Get("Config", "UserId", "dflt", 128, "Q:\\X.INI"), "dflt");               // no drive
}

TEST_F(ProfileTest, BufferKeepsItsLengthValueNulThenBlanks)
{
    QString buffer(128, QLatin1Char(' '));
    int n = GetPrivateProfileString("Config", "UserId", "", buffer, 128, ini);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(buffer.size(), 128);
    EXPECT_EQ(buffer.left(10), "John Smith");
    EXPECT_EQ(buffer[10], QChar(0));
    EXPECT_EQ(buffer.mid(11), QString(117, QLatin1Char(' ')));
    QString small;
    EXPECT_EQ(GetPrivateProfileString("Config", "UserId", "", small, 128, ini), 10);
    EXPECT_EQ(small, QString("John Smith") + QChar(0));
    QString untouched = "abc";
    EXPECT_EQ(GetPrivateProfileString("Config", "UserId", "", untouched, 0, ini), 0);
    EXPECT_EQ(untouched, "abc");
}

TEST_F(ProfileTest, ListsKeysAndSections)
{
    QString buffer(200, QLatin1Char(' '));
    int n = GetPrivateProfileString("users list", QString(), "", buffer, 200, ini);
    EXPECT_EQ(buffer.left(n), QString("NoUsers") + QChar(0) + "User0" + QChar(0));
    n = GetPrivateProfileString(QString(), QString(), "", buffer, 200, ini);
    EXPECT_EQ(buffer.left(n), QString("Config") + QChar(0) + "Users List" + QChar(0));
}

// The lines of `lines` joined, each ended by the next of `ends` in turn; the last line
// gets `last` (empty: the file ends without a line break).
QByteArray WithLineEnds(const QList<QByteArray>& lines, const QList<QByteArray>& ends,
                        const QByteArray& last)
{
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 < lines.size() ? ends[i % ends.size()] : last);
    return out;
}

struct LineEndCase {
    const char* name;
    QList<QByteArray> ends;
    QByteArray last;
};

const LineEndCase kLineEnds[] = {
    {"LF", {"\n"}, "\n"},
    {"CR LF", {"\r\n"}, "\r\n"},
    {"CR", {"\r"}, "\r"},
    {"CR, no final break", {"\r"}, ""},
    {"mixed", {"\r\n", "\r", "\n"}, "\r"},
    {"mixed, no final break", {"\n", "\r", "\r\n", "\r"}, ""},
};

// A file saved by hand reads the same whatever its line ends: CR LF, LF and a lone CR each end a
// line, also mixed in one file.
TEST_F(ProfileTest, EveryLineEndReadsTheSame)
{
    const QList<QByteArray> lines = {
        "; by hand",        "[Config]",   "UserId=John Smith   ", "Directory=H:\\VANTAMSG\\", "",
        "  [Users List]  ", "NoUsers= 1", "User0=Ann Lee, 1",     "User1=John Smith, 2"};
    const QChar nul(0);
    struct Question {
        const char* section;  // null: the list of sections
        const char* key;      // null: the list of keys
        int size;
        QString answer;
    };
    const Question questions[] = {
        {nullptr, nullptr, 200, QString("Config") + nul + "Users List" + nul},
        {nullptr, nullptr, 10, QString("Config") + nul + "U"},  // cut to size - 2
        {"users list", nullptr, 200, QString("NoUsers") + nul + "User0" + nul + "User1" + nul},
        {"Config", nullptr, 200, QString("UserId") + nul + "Directory" + nul},
        {"Config", "UserId", 128, "John Smith"},
        {"Config", "Directory", 128, "H:\\VANTAMSG\\"},
        {"Users List", "NoUsers", 50, "1"},
        {"Users List", "User1", 50, "John Smith, 2"},  // the last line
        {"Users List", "User1", 5, "John"},
        {"Users List", "UserId", 50, ""},  // a key of another section
    };
    const QString file = "H:\\HAND.INI";
    for (const LineEndCase& e : kLineEnds) {
        env.writeFile(file, WithLineEnds(lines, e.ends, e.last));
        for (const Question& q : questions) {
            SCOPED_TRACE(std::string(e.name) + ": " + (q.section ? q.section : "(sections)") + "/"
                         + (q.key ? q.key : "(keys)") + "/" + std::to_string(q.size));
            const QString section = q.section ? QString(q.section) : QString();
            const QString key = q.key ? QString(q.key) : QString();
            int n = -1;
            if (q.section && q.key) {
                EXPECT_EQ(Get(section, key, "", q.size, file, &n).toStdString(),
                          q.answer.toStdString());
            } else {
                QString buffer(q.size, QLatin1Char(' '));
                n = GetPrivateProfileString(section, key, "", buffer, q.size, file);
                EXPECT_EQ(buffer.left(n).toStdString(), q.answer.toStdString());
            }
            EXPECT_EQ(n, int(q.answer.size()));
        }
    }
}

TEST_F(ProfileTest, OnlyTheFirstSectionAndKeyOfANameAreRead)
{
    const QString dup = "H:\\DUP.INI";
    env.writeFile(dup, "[A]\r\nk=1\r\nK=2\r\n[b]\r\nk=3\r\n[a]\r\nk=4\r\nj=5\r\n");
    EXPECT_EQ(Get("a", "K", "", 128, dup), "1");
    EXPECT_EQ(Get("A", "j", "none", 128, dup), "none");
    EXPECT_EQ(Get("B", "k", "", 128, dup), "3");
    QString buffer(200, QLatin1Char(' '));
    int n = GetPrivateProfileString("a", QString(), "", buffer, 200, dup);
    EXPECT_EQ(buffer.left(n), QString("k") + QChar(0) + "K" + QChar(0));
    n = GetPrivateProfileString(QString(), QString(), "", buffer, 200, dup);
    EXPECT_EQ(buffer.left(n), QString("A") + QChar(0) + "b" + QChar(0) + "a" + QChar(0));
}

// Reads keep a parse of each file; the next read sees any change, also one made within the
// same clock tick that leaves the size, and so every file time, as it was.
TEST_F(ProfileTest, ReadSeesEveryChangeAtOnce)
{
    for (int i = 0; i < 300; ++i) {
        const QByteArray value = QByteArray::number(100 + i % 2);
        env.writeFile(ini, "[Config]\r\nN=" + value + "\r\n");  // in place, same size
        ASSERT_EQ(Get("Config", "N", "", 128, ini), QString(value)) << i;
    }
    ASSERT_TRUE(WritePrivateProfileString("Config", "N", "x", ini));  // a new file in its place
    EXPECT_EQ(Get("Config", "N", "", 128, ini), "x");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(WritePrivateProfileString("Config", "N", "y", ini) ? 0 : 1);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Get("Config", "N", "", 128, ini), "y");
    ASSERT_TRUE(QFile::remove(env.hostPath(ini)));
    EXPECT_EQ(Get("Config", "N", "gone", 128, ini), "gone");
}

TEST_F(ProfileTest, WriteChangesOneLineAndKeepsTheRestExactly)
{
    ASSERT_TRUE(WritePrivateProfileString("users LIST", "noUsers", " 1", ini));
    QByteArray expected = kIni;
    expected.replace("NoUsers= 0\r\n", "noUsers= 1\r\n");
    EXPECT_EQ(env.readFile(ini), expected);

    // A new key goes after the section's last key, before the blank line.
    ASSERT_TRUE(WritePrivateProfileString("Config", "MaxRetries", "20", ini));
    expected.replace("Inline=value ; not a comment\r\n",
                     "Inline=value ; not a comment\r\nMaxRetries=20\r\n");
    EXPECT_EQ(env.readFile(ini), expected);

    // A new section goes at the end.
    ASSERT_TRUE(WritePrivateProfileString("Vanta", "Program", "C:\\VANTA\\VANTA.EXE", ini));
    expected += "[Vanta]\r\nProgram=C:\\VANTA\\VANTA.EXE\r\n";
    EXPECT_EQ(env.readFile(ini), expected);

    // The value is written as given and read back without its trailing blanks.
    ASSERT_TRUE(WritePrivateProfileString("Config", "UserId", "Ann Lee                  ", ini));
    EXPECT_EQ(Get("Config", "UserId", "", 128, ini), "Ann Lee");
    EXPECT_TRUE(env.readFile(ini).contains("\r\nUserId=Ann Lee                  \r\n"));

    // No temporary file is left behind.
    EXPECT_EQ(QDir(QFileInfo(env.hostPath(ini)).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"VantaMsg.ini"}));
}

TEST_F(ProfileTest, WriteCreatesRemovesAndKeepsLineEnds)
{
    const QString fresh = "H:\\VANTAMSG\\VMShare.ini";
    ASSERT_TRUE(WritePrivateProfileString("Users List", "NoUsers", "-1", fresh));
    EXPECT_EQ(env.readFile(fresh), QByteArray("[Users List]\r\nNoUsers=-1\r\n"));
    ASSERT_TRUE(WritePrivateProfileString("Users List", "User0", "Ann Lee, 2", fresh));
    EXPECT_EQ(env.readFile(fresh),
              QByteArray("[Users List]\r\nNoUsers=-1\r\nUser0=Ann Lee, 2\r\n"));

    const QString lf = "H:\\LF.INI";
    env.writeFile(lf, "[a]\nx=1\n[b]\ny=2");  // LF lines, no final line break
    ASSERT_TRUE(WritePrivateProfileString("b", "z", "3", lf));
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "9", lf));
    EXPECT_EQ(env.readFile(lf), QByteArray("[a]\nx=9\n[b]\ny=2\nz=3\n"));
    ASSERT_TRUE(WritePrivateProfileString("a", "x", QString(), lf));  // null value: key goes
    EXPECT_EQ(env.readFile(lf), QByteArray("[a]\n[b]\ny=2\nz=3\n"));
    ASSERT_TRUE(
        WritePrivateProfileString("B", QString(), QString(), lf));  // null key: section goes
    EXPECT_EQ(env.readFile(lf), QByteArray("[a]\n"));

    const QString cr = "H:\\CR.INI";
    env.writeFile(cr, "[a]\r\nx=1\r");  // the last line ends in a lone CR
    ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", cr));
    ASSERT_TRUE(WritePrivateProfileString("b", "z", "3", cr));
    EXPECT_EQ(env.readFile(cr), QByteArray("[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n"));
    EXPECT_EQ(Get("a", "y", "", 128, cr), "2");

    // WIN.INI, and a bare file name, are in the Windows directory.
    ASSERT_TRUE(WriteProfileString("VantaMessage", "ProgramDir", "C:\\VANTAMSG\\"));
    QString buffer(128, QLatin1Char(' '));
    int n = GetProfileString("vantamessage", "programdir", "", buffer, 128);
    EXPECT_EQ(buffer.left(n), "C:\\VANTAMSG\\");
    EXPECT_EQ(env.readFile("C:\\WINDOWS\\WIN.INI"),
              QByteArray("[VantaMessage]\r\nProgramDir=C:\\VANTAMSG\\\r\n"));
    EXPECT_EQ(Get("VantaMessage", "ProgramDir", "", 128, "win.ini"), "C:\\VANTAMSG\\");
}

// A write into a file of CR lines, or of mixed line ends, changes its one line and keeps every
// other byte, each line's end included; the lines it adds end as the file's own do.
TEST_F(ProfileTest, WriteKeepsCrAndMixedLineEnds)
{
    const QString file = "H:\\HAND.INI";
    const QByteArray cr =
        "[Config]\rUserId=John Smith\rDirectory=H:\\V\\\r\r[Users List]\rNoUsers= 0\r";
    env.writeFile(file, cr);
    ASSERT_TRUE(WritePrivateProfileString("config", "userid", "Ann Lee", file));
    QByteArray expected = cr;
    expected.replace("UserId=John Smith\r", "userid=Ann Lee\r");
    EXPECT_EQ(env.readFile(file), expected);
    ASSERT_TRUE(WritePrivateProfileString("Config", "MaxRetries", "20", file));
    expected.replace("H:\\V\\\r", "H:\\V\\\rMaxRetries=20\r");
    EXPECT_EQ(env.readFile(file), expected);
    ASSERT_TRUE(WritePrivateProfileString("Vanta", "Program", "V.EXE", file));
    expected += "[Vanta]\rProgram=V.EXE\r";
    EXPECT_EQ(env.readFile(file), expected);
    ASSERT_TRUE(WritePrivateProfileString("Config", "Directory", QString(), file));
    expected.replace("Directory=H:\\V\\\r", "");
    EXPECT_EQ(env.readFile(file), expected);
    ASSERT_TRUE(WritePrivateProfileString("users list", QString(), QString(), file));
    expected.replace("[Users List]\rNoUsers= 0\r", "");
    EXPECT_EQ(env.readFile(file), expected);
    EXPECT_EQ(Get("Config", "UserId", "", 128, file), "Ann Lee");
    EXPECT_EQ(Get("Vanta", "Program", "", 128, file), "V.EXE");

    // CR lines without a final break: the last line gets a CR.
    env.writeFile(file, "[a]\rx=1");
    ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", file));
    EXPECT_EQ(env.readFile(file), QByteArray("[a]\rx=1\ry=2\r"));

    // One line ended by a lone CR tells nothing of the file's lines: it gets its LF, as the last
    // line of a file of CR LF lines does.
    env.writeFile(file, "[a]\r");
    ASSERT_TRUE(WritePrivateProfileString("a", "x", "1", file));
    EXPECT_EQ(env.readFile(file), QByteArray("[a]\r\nx=1\r\n"));

    // Mixed: a new key after a line ended by a lone CR in a file of CR LF lines keeps that CR,
    // and the new line ends in CR LF.
    const QByteArray mixed = "[a]\r\nx=1\r[b]\ny=2\r\n";
    env.writeFile(file, mixed);
    ASSERT_TRUE(WritePrivateProfileString("a", "z", "3", file));
    EXPECT_EQ(env.readFile(file), QByteArray("[a]\r\nx=1\rz=3\r\n[b]\ny=2\r\n"));
    ASSERT_TRUE(WritePrivateProfileString("B", "Y", "4", file));
    EXPECT_EQ(env.readFile(file), QByteArray("[a]\r\nx=1\rz=3\r\n[b]\nY=4\r\n"));
    EXPECT_EQ(Get("a", "x", "", 128, file), "1");
}

TEST_F(ProfileTest, WritesThatCannotBeStoredFailAndKeepTheFile)
{
    EXPECT_FALSE(WritePrivateProfileString("Config", "UserId", QString::fromUtf8("\xce\xa9"), ini));
    EXPECT_FALSE(WritePrivateProfileString("Config", "UserId", "a\r\nb=c", ini));
    EXPECT_FALSE(WritePrivateProfileString("Con]fig", "UserId", "x", ini));
    EXPECT_FALSE(WritePrivateProfileString("Config", "a=b", "x", ini));
    EXPECT_FALSE(WritePrivateProfileString("Config", "x", "y", "H:\\NOPE\\A.INI"));  // no directory
    EXPECT_FALSE(WritePrivateProfileString("Config", "x", "y", "Q:\\A.INI"));        // no drive
    EXPECT_EQ(env.readFile(ini), kIni);
}

TEST_F(ProfileTest, WriteIntoReadOnlyDirectoryFailsAndKeepsTheOldFile)
{
    const QString dir = QFileInfo(env.hostPath(ini)).path();
    const QFile::Permissions ro = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dir, ro));
        EXPECT_FALSE(WritePrivateProfileString("Config", "UserId", "Ann", ini));
        QFile::setPermissions(dir, ro | QFile::WriteOwner);
    } else {
        // root writes anywhere: try as an ordinary user in a child process.
        ASSERT_TRUE(QFile::setPermissions(env.scratch(), ro | QFile::WriteOwner));
        // The child finds the drives in this environment root, which is root's alone.
        for (const QString& d : {env.root(), env.root() + QStringLiteral("/drives")})
            ASSERT_TRUE(QFile::setPermissions(d, ro | QFile::WriteOwner));
        QFile::setPermissions(dir, ro);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                _exit(3);
            if (Get("Config", "UserId", "", 128, ini) != "John Smith")
                _exit(4);  // the file must still be readable
            _exit(WritePrivateProfileString("Config", "UserId", "Ann", ini) ? 1 : 0);
        }
        int status = -1;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write succeeded, 3: no user, 4: not readable";
        QFile::setPermissions(dir, ro | QFile::WriteOwner);
    }
    EXPECT_EQ(env.readFile(ini), kIni);
}

TEST_F(ProfileTest, MalformedFilesReadWithoutCrashing)
{
    QByteArray junk = "Orphan=before any section\r\n";
    junk += QByteArray(1 << 20, 'x') + "\r\n";  // a very long line
    for (int i = 0; i < 256; ++i)
        junk += char(i);  // every byte value, NULs included
    static const char tail[] = "\r\n[\0bin]\r\n=\r\n[\r\n]]]\r\n[Good]\r\nKey= v\xe9\0rest \r\n";
    junk += QByteArray(tail, sizeof tail - 1);
    const QString bad = "H:\\BAD.INI";
    env.writeFile(bad, junk);
    EXPECT_EQ(Get("", "Orphan", "dflt", 128, bad), "dflt");
    EXPECT_EQ(Get("Config", "Orphan", "dflt", 128, bad), "dflt");
    EXPECT_EQ(Get("Good", "Key", "", 128, bad), QString::fromUtf8("v\xc3\xa9"));  // up to the NUL
    EXPECT_EQ(Get("Good", "Nokey", "d", 128, bad), "d");
    EXPECT_TRUE(WritePrivateProfileString("Good", "Key", "w", bad));
    EXPECT_EQ(Get("Good", "Key", "", 128, bad), "w");
    EXPECT_TRUE(env.readFile(bad).startsWith(junk.left(junk.indexOf("[Good]"))));

    env.writeFile("H:\\EMPTY.INI", "");
    EXPECT_EQ(Get("a", "b", "dflt", 128, "H:\\EMPTY.INI"), "dflt");
    env.makeDir("H:\\DIR.INI");
    EXPECT_EQ(Get("a", "b", "dflt", 128, "H:\\DIR.INI"), "dflt");  // a directory
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", "H:\\DIR.INI"));
}

}  // namespace

namespace {

// A file far beyond any office's is refused whole: read as a missing one, never written. The
// bytes past the first lines are a hole, so the file costs no disk.
TEST_F(ProfileTest, AFileLargerThanTheLimitIsNeitherReadNorWritten)
{
    const QByteArray host = QFile::encodeName(env.hostPath(ini));
    for (const qint64 size : {MaxProfileSize, MaxProfileSize + 1}) {
        SCOPED_TRACE(size);
        const bool refused = size > MaxProfileSize;
        env.writeFile(ini, kIni);
        ASSERT_EQ(::truncate(host.constData(), size), 0);
        EXPECT_EQ(ProfileTooLarge(ini), refused);
        EXPECT_EQ(ProfileReading(ini).tooLarge(), refused);
        EXPECT_EQ(Get("Config", "UserId", "none", 50, ini), refused ? "none" : "John Smith");
        EXPECT_EQ(Get("Users List", "NoUsers", "", 50, ini), refused ? "" : "0");
        EXPECT_EQ(WritePrivateProfileString("Config", "UserId", "Ann Brown", ini), !refused);
        if (refused)
            EXPECT_EQ(QFileInfo(env.hostPath(ini)).size(), size) << "left as it was";
        else
            EXPECT_EQ(Get("Config", "UserId", "none", 50, ini), "Ann Brown");
    }
    EXPECT_FALSE(ProfileTooLarge("H:\\VANTAMSG\\NONE.INI")) << "a missing file is not too large";
    EXPECT_EQ(ProfileTooLargeText("H:\\VANTAMSG\\VMShare.ini"),
              "H:\\VANTAMSG\\VMShare.ini is larger than 16 MB and is not read");
}

}  // namespace
