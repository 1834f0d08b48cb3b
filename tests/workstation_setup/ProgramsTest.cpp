// The programs themselves: the server set up by obrina, this workstation installed by the
// peluda command from the build's kit, and the installed client started from the menu entry.
#include "ExecLine.h"
#include "WorkstationFixture.h"

#include "common/UserLiveness.h"
#include "workstation_setup/DesktopEntry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

namespace {

// Runs the built programs as child processes and judges them by exit status, by their output and
// by the files they leave behind. Every test first calls obrinaServer, which fixes the record
// numbers the checks rely on, and then installs with peluda. The children get the fixture's root
// and data directory through environment(), so the test and the programs work on the same drives.
// What the programs wrote is read back through the base fixture and compared.
class ProgramsTest : public WorkstationFixture {
protected:
    void SetUp() override
    {
        WorkstationFixture::SetUp();
        env.mapDrive('A', QStringLiteral(VANTAMSG_KIT_DIR));
    }
    QProcessEnvironment environment() const
    {
        // The child inherits the parent's variables and only the ones below are replaced; the
        // offscreen platform lets the Qt programs run without a display.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("VANTAMSG_PREFIX", env.root());
        e.insert("XDG_DATA_HOME", qEnvironmentVariable("XDG_DATA_HOME"));
        e.insert("QT_QPA_PLATFORM", "offscreen");
        return e;
    }
    struct ProgramRun {
        int status;
        QString err, out;
    };
    ProgramRun run(const QString& program, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(VANTAMSG_BUILD_DIR) + program, args);
        // A program that cannot be started also ends up here, since waitForFinished gives false
        // for it just as it does after 60 seconds.
        if (!p.waitForFinished(60000))
            return {-1, "did not finish", {}};
        // The exit code means nothing after a crash, so -1 stands in and cannot pass for one of
        // the 0, 1 or 2 the tests expect.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardError()),
                QString::fromLocal8Bit(p.readAllStandardOutput())};
    }
    ProgramRun peluda(const QStringList& args) const
    {
        return run("/workstation_setup/peluda", args);
    }
    void obrinaServer()
    {
        ASSERT_EQ(run("/server_setup/obrina", {"--install", "H:\\VANTAMSG"}).status, 0);
        // The order matters: Ann Brown becomes record 1 and John Smith record 2, the numbers the
        // tests pass to userRecord and look for in the shared list.
        for (const char* name : {"Ann Brown", "John Smith"}) {
            const ProgramRun r =
                run("/server_setup/obrina", {"--server", "H:\\VANTAMSG", "--add", name});
            ASSERT_EQ(r.status, 0) << qPrintable(r.err);
        }
    }
    QString text(const QString& dos) const { return QString::fromLatin1(env.readFile(dos)); }
};

TEST_F(ProgramsTest, TheCommandLineInstallsWorkstationsFromTheKit)
{
    obrinaServer();
    ProgramRun r = peluda({"--from", "A:\\", "--to", "C:\\VANTAMSG", "--server", "H:\\VANTAMSG",
                           "--user", "John Smith"});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, "Installation Completed Successfully\n");
    EXPECT_EQ(r.err, "");

    const QStringList kit = QDir(VANTAMSG_KIT_DIR).entryList(QDir::Files);
    // Guards the loop below, which would pass without comparing anything if the kit were empty.
    ASSERT_TRUE(kit.contains("lumeta.exe") && kit.contains("kivora.exe"))
        << qPrintable(kit.join(' '));
    for (const QString& name : kit)
        EXPECT_EQ(env.readFile("C:\\VANTAMSG\\" + name), env.readFile("A:\\" + name))
            << qPrintable(name);
    EXPECT_TRUE(text("C:\\WINDOWS\\WIN.INI").contains("Directory=C:\\VANTAMSG\\"));
    EXPECT_TRUE(text("C:\\VANTAMSG\\VantaMsg.ini")
                    .contains("UserId=" + FixedField("John Smith", UserNameWidth)));
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    // NoUsers is the index of the last entry, not a count: the first user is written as User0 and
    // leaves 0, the second as User1 and leaves 1.
    EXPECT_TRUE(sharedList().contains("NoUsers= 0"));
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2"));

    // A second workstation takes the other user; the same name again is refused.
    r = peluda({"--from", "A:\\", "--to", "C:\\SECOND", "--server", "H:\\VANTAMSG", "--user",
                "Ann Brown"});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_TRUE(sharedList().contains("NoUsers= 1"));
    EXPECT_TRUE(sharedList().contains("User1=Ann Brown, 1"));

    // This refusal ends with status 1 and shows the chosen name in its padded form; a missing
    // option, further down, gives status 2 and the usage hint instead.
    r = peluda({"--to", "C:\\THIRD", "--server", "H:\\VANTAMSG", "--user", "Ann Brown"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.err.contains("Select Error: User Name Ann Brown                 Already in use\n"))
        << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("SetUp: Application is not properly installed"))
        << qPrintable(r.err);

    r = peluda({"--server", "H:\\VANTAMSG"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "peluda: --server and --user are needed\nTry 'peluda --help' for more "
                     "information.\n");
}

// A configuration file that cannot be written once the name is taken (marked read-only, which
// the writers refuse to every account): the name is given back in both user files and
// VMShare.ini stays as it was; the message names the file and says so; the next attempt, with
// the file writable again, takes the name.
class UnwritableConfiguration : public ProgramsTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(UnwritableConfiguration, GivesTheNameBack)
{
    obrinaServer();
    const QString file = QString::fromLatin1(GetParam());
    // Known contents are put in place before the install, so that the later comparison can show
    // the file was left byte for byte as it was.
    env.writeFile(file, "[Old]\r\nKey=1\r\n");
    const QString host = env.hostPath(file);
    ASSERT_TRUE(QFile::setPermissions(host, QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray list = env.readFile("H:\\VANTAMSG\\VMShare.ini");
    const QStringList install{"--from",   "A:\\",         "--to",   "C:\\VANTAMSG",
                              "--server", "H:\\VANTAMSG", "--user", "John Smith"};

    ProgramRun r = peluda(install);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains("User Setup Error: The configuration could not be written to " + file
                               + " (" + host + ").\nUser John Smith is free again.\n"))
        << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains("SetUp: Application is not properly installed"))
        << qPrintable(r.err);
    EXPECT_EQ(userRecord(2).status, UserAdded);
    EXPECT_EQ(vantaRecord(2).status, UserAdded);
    EXPECT_EQ(env.readFile("H:\\VANTAMSG\\VMShare.ini"), list);
    EXPECT_EQ(env.readFile(file), "[Old]\r\nKey=1\r\n");

    ASSERT_TRUE(QFile::setPermissions(host, QFile::ReadOwner | QFile::WriteOwner));
    r = peluda(install);
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_EQ(userRecord(2).status, UserAssigned);
    EXPECT_TRUE(sharedList().contains("User0=John Smith, 2")) << qPrintable(sharedList());
}

INSTANTIATE_TEST_SUITE_P(Files, UnwritableConfiguration,
                         ::testing::Values("C:\\WINDOWS\\WIN.INI", "C:\\VANTAMSG\\VantaMsg.ini"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             // The index follows the order of the values above, so a reordering
                             // must change both; the paths themselves cannot serve because test
                             // names allow only letters, digits and underscores.
                             return std::string(i.index == 0 ? "WinIni" : "VantaMsgIni");
                         });

TEST_F(ProgramsTest, TheMenuEntryStartsTheInstalledClientAsItsUser)
{
    obrinaServer();
    const ProgramRun r = peluda({"--server", "H:\\VANTAMSG", "--user", "Ann Brown"});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);

    QFile f(ClientDesktopEntryPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    // The client is started only through the Exec line, as a menu would do it: the first argument
    // is the program and the rest are handed to it.
    const QStringList exec = ExecArguments(DesktopKey(QString::fromUtf8(f.readAll()), "Exec"));
    ASSERT_GE(exec.size(), 3);

    QProcess client;
    QProcessEnvironment e = environment();
    e.remove("VANTAMSG_PREFIX");  // the entry brings its own root
    client.setProcessEnvironment(e);
    client.start(exec[0], exec.mid(1));
    ASSERT_TRUE(client.waitForStarted(10000));
    // The client marks its own user as running once its main window has loaded the user list.
    QElapsedTimer clock;
    clock.start();
    // Polls the server's record; waitForFinished(50) doubles as the pause between reads and ends
    // the loop early if the client exits. Otherwise the wait is given up after 20 seconds.
    while (userRecord(1).status != UserInUse && clock.elapsed() < 20000
           && !client.waitForFinished(50)) {
    }
    // Status, lock and process state are all sampled before terminate(), because afterwards they
    // would describe the shutdown.
    const int16_t status = userRecord(1).status;
    // Its liveness lock is taken before the 4 it vouches for, and ends with the process.
    const bool live = UserIsLive(QString::fromLatin1(Server), 1);
    const bool ran = client.state() == QProcess::Running;
    client.terminate();
    // The process has to be gone before the lock is tested again below, so a client that has not
    // ended within 5 seconds is killed.
    if (!client.waitForFinished(5000)) {
        client.kill();
        client.waitForFinished(5000);
    }
    EXPECT_EQ(status, UserInUse)
        << (ran ? "the client runs but did not take its user (a message box?)"
                : "the client ended with status " + std::to_string(client.exitCode()))
        << ": " << client.readAllStandardError().toStdString();
    EXPECT_TRUE(live);
    EXPECT_FALSE(UserIsLive(QString::fromLatin1(Server), 1));
}

}  // namespace
