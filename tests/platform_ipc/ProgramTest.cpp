#include "IpcFixture.h"

#include "platform/drives/DosPath.h"
#include "platform/runtime/Program.h"
#include "platform/gui/Windows.h"
#include "platform/runtime/RunError.h"
#include "platform/bus/TopicWait.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

// A program that writes its argument count, each argument and its window style to args.out
// beside itself.
const char kArgsScript[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/args.out\"\n"
    "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;"
    " echo \"style=$VANTAMSG_WINDOW_STYLE\"; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

// Stores `text` at the DOS path and returns its host path. Without `executable` the file exists
// but has no execute bit, which a start must refuse.
QString writeProgram(TestEnv& env, const QString& dosPath, const QByteArray& text, bool executable)
{
    env.writeFile(dosPath, text);
    const QString host = HostPath(dosPath);
    QFile::setPermissions(host, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
    return host;
}

// Turns the outcome of Shell into a number for case tables: that of the RunError, or 0 when the
// program started.
int shellError(const QString& line)
{
    try {
        Shell(line, 1);
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

TEST(Shell, ProgramGetsTheRestOfTheLineAsExactlyOneArgument)
{
    App();
    TestEnv env;
    const QString host = writeProgram(env, "C:\\BIN\\args.sh", kArgsScript, true);
    const QString out = QFileInfo(host).dir().filePath("args.out");
    struct Case {
        QString line;
        QString expected;
    };
    // One blank ends the program name and any further blank belongs to the argument: the first
    // case has two, so its argument starts with one. Blanks before the program are dropped, and
    // with nothing behind it the count is 0, not one empty argument.
    const Case cases[] = {
        // The rest is passed as it stands: blanks, quotes and shell characters included.
        {"c:\\bin\\ARGS.SH  C:\\MSG\\  3 1 0 ; echo $HOME `id` \"q\" 'r' *",
         "1\n[ C:\\MSG\\  3 1 0 ; echo $HOME `id` \"q\" 'r' *]\nstyle=2\n"},
        {"C:\\BIN\\ARGS.SH C:\\MSG\\ 3 1 0", "1\n[C:\\MSG\\ 3 1 0]\nstyle=2\n"},
        {"  C:\\BIN\\args.sh", "0\nstyle=2\n"},
    };
    for (const Case& c : cases) {
        // A file left by the case before would end the wait at once and be read as this case's
        // result.
        QFile::remove(out);
        // The 2 reaches the script in VANTAMSG_WINDOW_STYLE, hence "style=2" in each expected
        // text.
        const long pid = Shell(c.line, 2);
        EXPECT_GT(pid, 0);
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(out); })) << c.line.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), c.expected) << c.line.toStdString();
    }
}

// A started note must not keep a script's pipe to the starter open after the starter ends; its
// log goes to the starter's standard error when that is no pipe.
TEST(Shell, ProgramGetsNoneOfTheStartersPipesButItsLog)
{
    App();
    TestEnv env;
    const QString host = writeProgram(
        env, "C:\\BIN\\fds.sh",
        "#!/bin/sh\n"
        "out=\"$(dirname \"$0\")/fds.out\"\n"
        "a=$(readlink /proc/$$/fd/0); b=$(readlink /proc/$$/fd/1); c=$(readlink /proc/$$/fd/2)\n"
        "printf '%s\\n%s\\n%s\\n' \"$a\" \"$b\" \"$c\" > \"$out.tmp\" && mv \"$out.tmp\" "
        "\"$out\"\n",
        true);
    const QString out = QFileInfo(host).dir().filePath("fds.out");
    // Starts the script while `standardError` stands in for this process's standard error, and
    // returns what the child's streams 0, 1 and 2 point to, one per line. The real stream is put
    // back straight after Shell, so that messages of later checks do not go to the pipe or the
    // log.
    auto startedStreams = [&](int standardError) {
        QFile::remove(out);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(standardError, STDERR_FILENO);
        Shell("C:\\BIN\\FDS.SH", 1);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        EXPECT_TRUE(WaitUntil([&] { return QFile::exists(out); }));
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(startedStreams(pipeEnds[1]), "/dev/null\n/dev/null\n/dev/null\n");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    const QString log = env.scratch() + "/starter.log";
    const int logFd =
        ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(logFd, 0);
    // A regular file is handed on as it is. The canonical path is needed because readlink gives
    // the resolved one, which differs when the scratch directory lies behind a symbolic link.
    EXPECT_EQ(startedStreams(logFd),
              "/dev/null\n/dev/null\n" + QFileInfo(log).canonicalFilePath() + "\n");
    ::close(logFd);
}

// Started into a session of its own (a terminal's signals to the starter do not end it), with
// no descriptor of the starter's beyond the three streams, and collected once it ends.
TEST(Shell, ProgramRunsInItsOwnSessionAndLeavesNothingBehind)
{
    App();
    TestEnv env;
    const QString host = writeProgram(
        env, "C:\\BIN\\session.sh",
        "#!/bin/sh\n"
        "out=\"$(dirname \"$0\")/session.out\"\n"
        "{ ps -o sid= -p $$ | tr -d ' '; [ -e /proc/$$/fd/$1 ] && echo open || echo closed; }"
        " > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n",
        true);
    const QString out = QFileInfo(host).dir().filePath("session.out");
    const int open =
        ::open("/dev/null", O_RDONLY);  // not closed on exec: the child must not get it
    ASSERT_GE(open, 0);
    // The script gets the descriptor's number as $1 and looks for it among its own. An inherited
    // copy would stay open there after the close here.
    const long pid = Shell("C:\\BIN\\SESSION.SH " + QString::number(open), 1);
    ::close(open);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(out); }));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A session's id is the process id of its leader, so equality shows that the script itself
    // leads a new session.
    EXPECT_EQ(lines.value(0), QString::number(pid));
    EXPECT_EQ(lines.value(1), "closed");
    // Gone for good, not left as a zombie of this process, and its watch gone with it: nothing
    // watches the closed descriptor (Qt would warn of an invalid socket at the next events).
    static QStringList warnings;
    // Static because a message handler is a plain function pointer, so its lambda cannot capture a
    // local list.
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    // An ended child keeps its /proc entry until its parent collects it, so the entry goes away
    // only when no zombie is left.
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.filter(QStringLiteral("QSocketNotifier")).isEmpty())
        << warnings.join(u'\n').toStdString();
}

// A program that ended, and was collected, before the starter waits for its answer: the wait
// returns at once instead of running out its limit.
TEST(Shell, WaitForAProgramThatEndedBeforeTheWaitDoesNotRunOutItsLimit)
{
    App();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    TestEnv env;
    writeProgram(env, "C:\\BIN\\quit.sh", "#!/bin/sh\nexit 3\n", true);
    const long pid = Shell("C:\\BIN\\QUIT.SH", 1);
    ASSERT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));

    constexpr int Limit = 20000;
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(
        WaitForTopic(QStringLiteral("Lumeta"), QStringLiteral("note%1").arg(pid), pid, Limit));
    // Half the limit: a coarse timer may end the wait up to 5 % early.
    EXPECT_LT(waited.elapsed(), Limit / 2) << "it waited for a program that had ended";
    // Asked to end now, it is not looked for under its old id.
    EndProgram(pid);
}

TEST(Shell, ProgramThatCannotBeStartedGivesItsError)
{
    App();
    TestEnv env;
    writeProgram(env, "C:\\BIN\\PLAIN.TXT", "not a program\n", false);
    struct Case {
        const char* line;
        int error;
    };
    // A missing file and a missing directory give different errors. A file without the execute bit
    // and a directory named as the program both count as access errors, while a character not
    // allowed in names and an empty line are bad names.
    const Case cases[] = {
        {"C:\\BIN\\MISSING.EXE 1 2", RunErr::FileNotFound},
        {"C:\\NODIR\\LUMETA.EXE", RunErr::PathNotFound},
        {"C:\\BIN\\PLAIN.TXT arg", RunErr::PathFileAccess},
        {"C:\\BIN arg", RunErr::PathFileAccess},
        {"C:\\BIN\\A<B.EXE", RunErr::BadFileName},
        {"", RunErr::BadFileName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellError(c.line), c.error) << c.line;
}

TEST(CommandLine, IsTheArgumentsJoinedBySingleBlanks)
{
    char prog[] = "lumeta", a1[] = "C:\\MSG\\", a2[] = "3", a3[] = "1", a4[] = "0";
    char* argv[] = {prog, a1, a2, a3, a4, nullptr};
    // The program's own name is left out, and the second call replaces the first line with an
    // empty one.
    SetCommandLine(5, argv);
    EXPECT_EQ(Command(), "C:\\MSG\\ 3 1 0");
    char* none[] = {prog, nullptr};
    SetCommandLine(1, none);
    EXPECT_EQ(Command(), "");
}

using SingleInstanceTest = BusTest;

TEST_F(SingleInstanceTest, SecondStartActivatesTheFirstAndGetsItsAnswer)
{
    const QString name = UniqueName("IpcApp");
    QWidget window;
    window.setWindowTitle("Kivora");
    // Minimized first, so that the window's later state shows whether the activation restored it.
    window.showMinimized();
    SingleInstance first(name);
    RaiseOnActivation(first, &window);
    QStringList commands;
    first.SetCommandHandler([&](const QString& c) {
        commands << c;
        return "done " + c;
    });
    int activated = 0;
    QObject::connect(&first, &SingleInstance::Activated, [&] { ++activated; });
    ASSERT_FALSE(first.PrevInstance());

    Peer& second = startPeer({"instance", name});
    // The wait must keep events running: the peer's activation and its command are both handled in
    // this process, and the peer ends only after it has its answer or an error.
    ASSERT_TRUE(second.waitForExit()) << second.lines().join(u'|').toStdString();
    EXPECT_EQ(second.lines(), (QStringList{"prev 1", "answer done get-messages"}));
    // Exactly one: the second start activates, the command it sends afterwards does not.
    EXPECT_EQ(activated, 1);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(commands, QStringList{"get-messages"});

    // From the same process too.
    EXPECT_EQ(SingleInstance::SendCommand(name, "again"), "done again");
    EXPECT_FALSE(first.PrevInstance());
}

TEST_F(SingleInstanceTest, InstanceWithoutHandlerRefusesCommands)
{
    const QString name = UniqueName("IpcMute");
    SingleInstance first(name);
    ASSERT_FALSE(first.PrevInstance());
    Peer& second = startPeer({"instance", name});
    ASSERT_TRUE(second.waitForExit());
    // The peer still finds a previous instance; only its command fails, with an error instead of
    // an answer.
    EXPECT_EQ(second.lines(), (QStringList{"prev 1", "error 285"}));
}

TEST_F(SingleInstanceTest, NoInstanceGives282AndTheNameIsFreeAgainAfterTheFirstEnds)
{
    const QString name = UniqueName("IpcGone");
    try {
        SingleInstance::SendCommand(name, "get-messages");
        ADD_FAILURE() << "no error";
    } catch (const RunError& e) {
        EXPECT_EQ(e.number(), RunErr::DdeNoResponse);
    }
    {
        // The inner scope ends the first instance and so gives up the name. The peer started after
        // it then becomes the first itself and prints "prev 0".
        SingleInstance first(name);
        ASSERT_FALSE(first.PrevInstance());
    }
    Peer& next = startPeer({"instance", name});
    ASSERT_TRUE(next.waitForExit());
    EXPECT_EQ(next.lines(), QStringList{"prev 0"});
}

}  // namespace
