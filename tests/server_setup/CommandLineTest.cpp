// The administrators' command line, through the built obrina program.
#include "ServerSetupFixture.h"

#include "platform/Files.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct Result {
    int status = -1;
    QString out, err;
};

}  // namespace

class CommandLineTest : public ServerSetupTest {
protected:
    Result obrina(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VANTAMSG_PREFIX"), env.root());
        e.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(e);
        p.setStandardInputFile(QProcess::nullDevice());   // no terminal: no question answered
        p.start(QStringLiteral(VANTAMSG_BUILD_DIR "/server_setup/obrina"), args);
        Result r;
        if (!p.waitForFinished(30000))
            return r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    QStringList server(const QStringList& rest) { return QStringList{"--server", "H:\\VANTAMSG"} + rest; }
};

TEST_F(CommandLineTest, InstallAddListDelete)
{
    Result r = obrina({"--install", "H:\\VANTAMSG"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_TRUE(env.exists(QStringLiteral("H:\\VANTAMSG\\Message")));

    r = obrina(server({"--add", "John Smith"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("User John Smith Added OK\n"));
    EXPECT_EQ(obrina(server({"--add", "Ann"})).status, 0);
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")),
              UserBytes("John Smith", 1, 1, "Smit0000.LMI") + UserBytes("Ann", 2, 1, "Ann0001.LMI"));

    r = obrina(server({"--list"}));
    EXPECT_EQ(r.status, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("1 John Smith added 0 0 Smit0000.LMI"));
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("2 Ann added 0 0 Ann0001.LMI"));

    // Without --yes and without a terminal the question is answered No.
    r = obrina(server({"--delete", "john smith"}));
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Do You Really Want To Delete")));
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")).mid(31, 2), Int16(1));

    r = obrina(server({"--delete", "john smith", "--yes"}));
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("User John Smith Deleted OK\n"));
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")).mid(31, 2), Int16(0));
    EXPECT_FALSE(env.exists(QStringLiteral("H:\\VANTAMSG\\Message\\Smit0000.LMI")));
    r = obrina(server({"--list"}));
    EXPECT_TRUE(r.out.split(QLatin1Char('\n'))[0].simplified().startsWith(QStringLiteral("1 John Smith deleted")));
}

TEST_F(CommandLineTest, ErrorsGiveTheMessageAndANonZeroStatus)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    ASSERT_EQ(obrina(server({"--add", "John Smith"})).status, 0);
    struct Case { QStringList args; int status; const char* message; };
    const Case cases[] = {
        {{"--install", "H:\\VANTAMSG"}, 1, "Path Already Exists - h:\\VANTAMSG"},
        {{"--install", "H:\\VANTA:MSG"}, 1, "Drive Letter not required in Path"},
        {{"--install", "H:\\MY DIR"}, 1, "Invalid Path - h:\\MY DIR"},
        {{"--install", "A:\\VANTAMSG"}, 1, "Cannot Install Onto Floppy Drive - A"},
        {{"--install", "VANTAMSG"}, 2, "drive letter"},
        {{"--server", "H:\\NOPE", "--list"}, 1, "Invalid Path - h:\\NOPE"},
        {{"--server", "H:\\VANTAMSG", "--add", "John Smith"}, 1, "User Name already exist"},
        {{"--server", "H:\\VANTAMSG", "--add", "Smith, John"}, 1, "User Name cannot contain a comma"},
        {{"--server", "H:\\VANTAMSG", "--delete", "Nobody", "--yes"}, 1, "User Nobody not found"},
        {{"--server", "H:\\VANTAMSG"}, 2, "usage"},
        {{"--list"}, 2, "--server"},
        {{"--server", "H:\\VANTAMSG", "--list", "--add", "X"}, 2, "exactly one"},
        {{"--frobnicate"}, 2, "Unknown option"},
        {{"stray"}, 2, "unknown argument stray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Result r = obrina(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(FileLen(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")), 45);
}

TEST_F(CommandLineTest, AUserWhoseRecordAnotherProgramHoldsIsNotDeleted)
{
    ASSERT_EQ(obrina({"--install", "H:\\VANTAMSG"}).status, 0);
    ASSERT_EQ(obrina(server({"--add", "John Smith"})).status, 0);
    const QByteArray before = env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"));
    RandomFile client;   // as a running client holds its own record during a fetch
    client.Open(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF"), 45);
    client.Lock(1);
    const Result r = obrina(server({"--delete", "John Smith", "--yes"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cannot Delete User"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("John Smith Currently in use")));
    EXPECT_EQ(env.readFile(QStringLiteral("H:\\VANTAMSG\\LUMETA.LMF")), before);
    client.Unlock(1);
}
