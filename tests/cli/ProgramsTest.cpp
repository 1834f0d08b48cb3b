// The five programs as a person meets them on a terminal: --help, --version and mistakes, the
// scripted send to several receivers.
#include "e2e/Office.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

// `name` is what the program must call itself in its output, while `path` is appended to the build
// directory and a slash, so it starts without one.
struct Program {
    const char* name;
    const char* path;  // in the build
};

const Program Programs[] = {
    {"kivora", "client/kivora"},       {"lumeta", "viewer/lumeta"},
    {"obrina", "server_setup/obrina"}, {"peluda", "workstation_setup/peluda"},
    {"msgdrive", "platform/msgdrive"},
};

// Runs a built program where no window can open: the X11 platform without a display ends any
// program that starts its window system (abort), so a clean exit proves none was started.
ProgramRun RunWithoutDisplay(const Program& program, const QStringList& args, const QString& root)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // This replaces an inherited value such as "offscreen", under which a program could start its
    // window system without a display and the test would prove nothing.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.insert(QStringLiteral("VANTAMSG_PREFIX"), root);
    QProcess p;
    p.setProcessEnvironment(e);
    // A program that reads its input meets the end of it at once instead of waiting for a
    // terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(VANTAMSG_BUILD_DIR "/") + QLatin1String(program.path), args);
    ProgramRun r;
    // This is also false when the program could not be started. After a kill the second wait
    // collects the child, so that the QProcess is not destroyed while it still runs.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // The abort of a program that tried to open a window ends up here as -1, which matches neither
    // the 0 nor the 2 that the test expects.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The two streams are kept apart because the test checks which one a text goes to: help and
    // version to standard output, mistakes to standard error.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(Programs, HelpVersionAndMistakesOpenNoWindow)
{
    QTemporaryDir root;
    for (const Program& program : Programs) {
        const QString name = QLatin1String(program.name);
        SCOPED_TRACE(program.name);
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun r = RunWithoutDisplay(program, {QLatin1String(help)}, root.path());
            EXPECT_EQ(r.status, 0) << r;
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + name)) << r;
            EXPECT_TRUE(r.out.contains(QStringLiteral("--version"))) << r;
            EXPECT_TRUE(r.err.isEmpty()) << r;
        }
        // Qt's window options are Qt's, not mistakes.
        for (const QStringList& args :
             {QStringList{QStringLiteral("--version")},
              QStringList{QStringLiteral("-geometry"), QStringLiteral("+10+10"),
                          QStringLiteral("--version")}}) {
            const ProgramRun r = RunWithoutDisplay(program, args, root.path());
            EXPECT_EQ(r.status, 0) << r;
            // The whole output is compared, so one extra line or a missing line break fails.
            EXPECT_EQ(r.out, name + QStringLiteral(" (VantaMsg) " VANTAMSG_VERSION "\n")) << r;
        }
        // These are an unknown option, a known letter in the wrong case, and a value given to an
        // option that takes none. Status 2 sets a wrong command line apart from the 1 of a send
        // that failed, as expected further down.
        for (const char* bogus : {"--bogus", "-H", "--help=x"}) {
            const ProgramRun r = RunWithoutDisplay(program, {QLatin1String(bogus)}, root.path());
            EXPECT_EQ(r.status, 2) << bogus << ": " << r;
            EXPECT_TRUE(r.out.isEmpty()) << r;
            EXPECT_TRUE(r.err.startsWith(name + QStringLiteral(": "))) << r;
            EXPECT_TRUE(r.err.contains(QStringLiteral("usage: ") + name)) << r;
        }
    }
}

class SeveralReceivers : public ::testing::Test {
protected:
    // A fatal assertion inside createAll only leaves createAll itself. The wrapper passes the
    // failure on to SetUp, and GoogleTest then does not run the test body on a half-made office.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(office.createAll()); }
    // The From field of message `slot` of user r.
    QByteArray storedFrom(int r, int slot) const
    {
        // The From field is the fifth part between '@' signs, index 4. If the text has fewer
        // parts, value() gives an empty array, so the comparison fails instead of reading out of
        // range.
        return office.storedMessage(r, slot).split('@').value(4);
    }
    Office office;
};

TEST_F(SeveralReceivers, EachGetsTheNoteAndItsLine)
{
    const ProgramRun r = office.kivora(QStringLiteral("ann"),
                                       {QStringLiteral("--send"), QStringLiteral("--to"),
                                        QStringLiteral("John Smith"), QStringLiteral("--to"),
                                        QStringLiteral("ann brown"), QStringLiteral("Lunch?")});
    ASSERT_EQ(r.status, 0) << r;
    // The name typed as "ann brown" comes back as "Ann Brown", so receivers are found whatever the
    // case and are reported by their listed name, in the order of the --to options.
    EXPECT_EQ(r.out, QStringLiteral("Message Sent - John Smith\nMessage Sent - Ann Brown\n"));
    EXPECT_EQ(office.user(Office::John).writeCount, 1);
    EXPECT_EQ(office.user(Office::Ann).writeCount, 1);
    // Without --from the note says who sent it: the workstation's user.
    EXPECT_EQ(storedFrom(Office::John, 1), "Ann Brown");
    EXPECT_EQ(storedFrom(Office::Ann, 1), "Ann Brown");
}

TEST_F(SeveralReceivers, OneUnknownReceiverFailsTheCallButNotTheOthers)
{
    // The unknown name comes first on purpose: John Smith's note can only arrive if the program
    // goes on after a failure.
    const ProgramRun r = office.kivora(QStringLiteral("ann"),
                                       {QStringLiteral("--send"), QStringLiteral("--to"),
                                        QStringLiteral("Nobody"), QStringLiteral("--to"),
                                        QStringLiteral("John Smith"), QStringLiteral("--from"),
                                        QStringLiteral("Monitoring"), QStringLiteral("Disk full")});
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_EQ(r.out, QStringLiteral("Message Sent - John Smith\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nobody is not in the user list"))) << r;
    EXPECT_EQ(office.user(Office::John).writeCount, 1);
    EXPECT_EQ(storedFrom(Office::John, 1), "Monitoring");
}

TEST_F(SeveralReceivers, TheLogNamesRefusalsAndDamageAndDebugOnRequest)
{
    // Each call stores or tries to store one more note for John Smith, so the order of the three
    // calls below matters: the first two fill slots 1 and 2, and the third meets the damaged
    // index.
    auto send = [&](const QString& rules) {
        QProcessEnvironment e = office.environment(QStringLiteral("ann"));
        e.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        // A pattern inherited from the tester's environment would change the line format that is
        // matched below.
        e.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")),
                {QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("John Smith"),
                 QStringLiteral("Hi")});
        p.closeWriteChannel();
        // This cannot be an ASSERT, because those return without a value and the lambda returns a
        // pair.
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::pair{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    };
    const auto [quiet, quietLog] = send(QString());
    ASSERT_EQ(quiet, 0);
    EXPECT_FALSE(quietLog.contains(QStringLiteral("vantamsg."))) << quietLog.toStdString();
    const auto [verbose, verboseLog] = send(QStringLiteral("vantamsg.*.debug=true"));
    ASSERT_EQ(verbose, 0);
    // With the multiline option ^ and $ match at every line, so the line must be exact but may
    // stand anywhere in the log.
    EXPECT_TRUE(verboseLog.contains(
        QRegularExpression(QStringLiteral("^kivora\\[\\d+\\] vantamsg.send stored for John Smith$"),
                           QRegularExpression::MultilineOption)))
        << verboseLog.toStdString();

    // Message 2's end in the index made unreadable: the next send is refused, and logged.
    const QString file = office.serverFile(QStringLiteral("Message/")
                                           + office.user(Office::John).trimmedMessageFile());
    QFile f(file);
    // ReadWrite keeps the contents; WriteOnly alone would cut the file to nothing.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // An index entry is a start and an end of four characters each. Slot 1 takes bytes 0 to 7 and
    // slot 2 bytes 8 to 15, so the end of slot 2 is at 12 to 15.
    ASSERT_TRUE(f.seek(12));
    ASSERT_EQ(f.write("xxxx"), 4);
    // Closing writes out what QFile still buffers, which must happen before the next process reads
    // the file.
    f.close();
    const auto [refused, refusedLog] = send(QString());
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(
        refusedLog.contains(QStringLiteral("vantamsg.store warning: ")
                            + QStringLiteral("Error occcurred while trying to send message.")))
        << refusedLog.toStdString();
    // The store's warning gives the cause and this one names the receiver. Both appear under the
    // same rules as the quiet run, so nobody has to ask for them.
    EXPECT_TRUE(
        refusedLog.contains(QStringLiteral("vantamsg.send warning: send to John Smith refused")))
        << refusedLog.toStdString();
}

}  // namespace
