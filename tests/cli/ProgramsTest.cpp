// The five programs as a person meets them on a terminal: --help, --version and mistakes,
// results and errors on their streams, the first starts' messages, the scripted send to
// several receivers.
#include "e2e/Office.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// One row feeds the help, version and mistakes tests alike, so a new program is covered by all
// three once it has a row here.
struct Program {
    const char* name;
    const char* path;  // in the build
    // Turns three expectations around: help must list the window options or must not, a geometry
    // before --version is accepted or not tried, and -geometry is refused as unknown only where
    // this is false.
    bool windows;      // takes Qt's window options
    // The options --help lists, in their order, as it writes them.
    std::vector<const char*> options;
    // Given alone on the command line, so the parser runs out of arguments just where the value
    // should stand.
    const char* valueOption;  // one that needs a value; nullptr when there is none
    // A call the program itself refuses as malformed, and its reason.
    std::vector<const char*> malformedCall;
    // Read only when malformedCall has entries, and compared exactly, so it must match the
    // program's wording without the leading program name.
    const char* malformedReason;
};

// The order of each option list is part of the test: an option added in the middle of a program's
// help must go to the same place here. The value word counts too, so "--to NAME" and "--to" are
// different entries.
const Program Programs[] = {
    {"kivora",
     "client/kivora",
     true,
     {"--send", "--to NAME", "--type TYPE", "--from TEXT", "--tel TEXT", "--ext TEXT",
      "--taken-by TEXT", "--date TEXT", "--time TEXT", "--get-messages", "--users", "--history",
      "--search WORDS", "--since DATE", "--in", "--out", "--limit N", "--format FORMAT"},
     "--to",
     {"--users", "--send"},
     "give one of --send, --get-messages, --users, --history"},
    {"lumeta", "viewer/lumeta", true, {}, nullptr, {}, nullptr},
    {"obrina",
     "server_setup/obrina",
     true,
     {"--install DIR", "--server DIR", "--add NAME", "--delete NAME", "--yes", "--list"},
     "--server",
     {"--list"},
     "--add, --delete and --list need --server DIR"},
    {"peluda",
     "workstation_setup/peluda",
     true,
     {"--from DIR", "--to DIR", "--server DIR", "--user NAME", "--autostart"},
     "--from",
     {"--user", "Ann Brown"},
     "--server and --user are needed"},
    {"msgdrive",
     "platform/msgdrive",
     false,
     {},
     nullptr,
     {"mount", "h:"},
     "unknown command mount h:"},
};

QStringList Arguments(const std::vector<const char*>& args)
{
    // Order is kept, so the program gets the words just as the row writes them.
    QStringList list;
    for (const char* a : args)
        list << QString::fromUtf8(a);
    return list;
}

// Runs a built program where no window can open: the X11 platform without a display ends any
// program that starts its window system (abort), so a clean exit proves none was started.
ProgramRun RunWithoutDisplay(const Program& program, const QStringList& args, const QString& root)
{
    // Everything else the caller has set stays in place; only the display, the Qt platform and the
    // environment root are changed.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The test's temporary folder replaces any root named in the caller's own environment.
    e.insert(QStringLiteral("VANTAMSG_PREFIX"), root);
    QProcess p;
    p.setProcessEnvironment(e);
    // A program that reads its input meets end of file at once instead of waiting on the terminal
    // until the time limit.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(VANTAMSG_BUILD_DIR "/") + QLatin1String(program.path), args);
    ProgramRun r;
    // Also false when the program could not be started. Either way the ProgramRun goes back as it
    // was constructed, without the output gathered so far. The second wait lets the killed process
    // end before the QProcess is destroyed.
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash the exit code means nothing. -1 keeps an abort, such as the window system's
    // without a display, from passing for the 0, 1 or 2 that the tests expect.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// An ASSERT returns only from the function it stands in, so callers wrap this in
// ASSERT_NO_FATAL_FAILURE to stop their own test as well.
void MapDrive(const Office& office, const char* who, const char* drive, const QString& dir)
{
    const ProgramRun r =
        office.built(QStringLiteral("platform/msgdrive"),
                     {QStringLiteral("map"), QLatin1String(drive), dir}, QLatin1String(who));
    ASSERT_EQ(r.status, 0) << r;
}

// The position of the option list's line for `option` ("  -h, --help  ..." or
// "      --send  ..."), -1 when there is none.
qsizetype OptionLineAt(const QString& help, const QString& option)
{
    // The option must start in the seventh column, after six spaces or after "  -h, ", and be
    // followed by at least two spaces and a description. So "--in" does not match the line of
    // "--install DIR", and a mention in the usage lines or inside a description does not count.
    // The option is escaped so that its characters stand for themselves.
    const QRegularExpression line(QStringLiteral("^ {2}(    |-h, )")
                                      + QRegularExpression::escape(option)
                                      + QStringLiteral(" {2,}\\S"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(help);
    // The offset counts from the start of the whole text, so two results can be compared to tell
    // which option comes first.
    return m.hasMatch() ? m.capturedStart() : -1;
}

TEST(Programs, HelpListsEveryOptionAndOpensNoWindow)
{
    // One scratch root serves all the programs in turn.
    QTemporaryDir root;
    for (const Program& program : Programs) {
        const QString name = QLatin1String(program.name);
        SCOPED_TRACE(program.name);
        for (const char* help : {"--help", "-h"}) {
            const ProgramRun r = RunWithoutDisplay(program, {QLatin1String(help)}, root.path());
            // Without a clean exit there is no help text worth checking, so this ends the whole
            // test, the remaining programs included.
            ASSERT_EQ(r.status, 0) << r;
            // The closing space makes the name a whole word: "usage: kivoraw" would not do for
            // kivora.
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + name + QLatin1Char(' '))) << r;
            // Seven spaces, the length of "usage: ", put the second usage line's program name
            // under the first one's.
            EXPECT_TRUE(r.out.contains(QStringLiteral("\n       ") + name
                                       + QStringLiteral(" --help | --version\n")))
                << r;
            EXPECT_TRUE(r.err.isEmpty()) << r;
            // Each option in its place, --help and --version after the program's own.
            std::vector<const char*> listed = program.options;
            // The table leaves these two out because they are expected of every program, at the
            // end and in this order. A row with no options of its own is still checked for them.
            listed.push_back("--help");
            listed.push_back("--version");
            // Lower than any real position, so an option at the very start would pass while a
            // missing one, also -1, fails.
            qsizetype previous = -1;
            for (const char* option : listed) {
                const qsizetype at = OptionLineAt(r.out, QLatin1String(option));
                EXPECT_GT(at, previous) << option << " missing or out of its place: " << r;
                // With positions 120, 180, -1, 240 the third option fails, previous stays 180 and
                // the fourth is still measured against it. One missing option therefore gives one
                // failure, and the order check does not start afresh after it.
                previous = std::max(previous, at);
            }
            // OptionLineAt takes a line with or without the short form, so the presence of -h
            // needs a check of its own.
            EXPECT_NE(r.out.indexOf(QStringLiteral("  -h, --help ")), -1) << r;
            // Lines of at most 79 characters do not wrap on a terminal of 80 columns. The empty
            // piece after the last line break passes too.
            for (const QString& line : r.out.split(QLatin1Char('\n')))
                EXPECT_LE(line.size(), 79) << line.toStdString();
            // Qt's window options, where the program has windows.
            for (const char* window : {"-geometry +X+Y", "-qwindowgeometry +X+Y", "-display",
                                       "-platform", "-reverse", "-stylesheet"})
                EXPECT_EQ(r.out.contains(QStringLiteral("  ") + QLatin1String(window))
                              || r.out.contains(QStringLiteral(" ") + QLatin1String(window)
                                                + QLatin1Char(' ')),
                          program.windows)
                    << window << ": " << r;
        }
    }
}

TEST(Programs, VersionIsTheVersionAndTheCopyright)
{
    QTemporaryDir root;
    const QRegularExpression expected(
        QStringLiteral("^(\\w+) \\(VantaMsg\\) ") + QRegularExpression::escape(VANTAMSG_VERSION)
        + QStringLiteral("\nCopyright \\(C\\) 20\\d\\d(-20\\d\\d)? \\S[^\n]*\n$"));
    for (const Program& program : Programs) {
        SCOPED_TRACE(program.name);
        // A program without windows gets this one call. The others are also asked with a geometry
        // written with one dash, with two, and joined by an equals sign, and must answer the same
        // each time.
        QList<QStringList> calls{QStringList{QStringLiteral("--version")}};
        // Qt's window options are Qt's, not mistakes.
        if (program.windows)
            calls << QStringList{QStringLiteral("-geometry"), QStringLiteral("+10+10"),
                                 QStringLiteral("--version")}
                  << QStringList{QStringLiteral("--geometry"), QStringLiteral("+10+10"),
                                 QStringLiteral("--version")}
                  << QStringList{QStringLiteral("--qwindowgeometry=+10+10"),
                                 QStringLiteral("--version")};
        for (const QStringList& args : calls) {
            const ProgramRun r = RunWithoutDisplay(program, args, root.path());
            EXPECT_EQ(r.status, 0) << r;
            // Without a match the captured name is empty, so the check of the name fails as well
            // and nothing is read out of range.
            const QRegularExpressionMatch m = expected.match(r.out);
            EXPECT_TRUE(m.hasMatch()) << r;
            // The pattern accepts any word as the name; this ties it to the program that was run.
            EXPECT_EQ(m.captured(1), QLatin1String(program.name));
            EXPECT_TRUE(r.err.isEmpty()) << r;
        }
    }
}

TEST(Programs, MistakesGiveTheReasonAndThePointerToHelp)
{
    QTemporaryDir root;
    for (const Program& program : Programs) {
        const QString name = QLatin1String(program.name);
        SCOPED_TRACE(program.name);
        // The reason is only the middle of the expected text; the program's name and the pointer
        // to help are put around it in the loop below.
        struct Mistake {
            QStringList args;
            QString reason;
        };
        // The third call shows that the first mistake wins over a later --help, and that the
        // reason names the option without its value. The capital -H shows that short options are
        // case-sensitive.
        std::vector<Mistake> mistakes = {
            {{QStringLiteral("--bogus")}, QStringLiteral("unknown option '--bogus'")},
            {{QStringLiteral("-H")}, QStringLiteral("unknown option '-H'")},
            {{QStringLiteral("--bogus=1"), QStringLiteral("--help")},
             QStringLiteral("unknown option '--bogus'")},
            {{QStringLiteral("--help=x")},
             QStringLiteral("option '--help' doesn't allow an argument")},
            {{QStringLiteral("--version=2")},
             QStringLiteral("option '--version' doesn't allow an argument")},
        };
        if (program.valueOption)
            mistakes.push_back({{QLatin1String(program.valueOption)},
                                QStringLiteral("option '%1' requires an argument")
                                    .arg(QLatin1String(program.valueOption))});
        // These words are well formed one by one; it is their combination, or the command itself,
        // that the program refuses.
        if (program.malformedCall.size())
            mistakes.push_back(
                {Arguments(program.malformedCall), QLatin1String(program.malformedReason)});
        // "list" is a command msgdrive carries out, so the refusal can only come from the option
        // before it. The reason repeats the option as typed, with one dash or two.
        if (!program.windows)
            for (const QString& geometry :
                 {QStringLiteral("-geometry"), QStringLiteral("--geometry")})
                mistakes.push_back({{geometry, QStringLiteral("+10+10"), QStringLiteral("list")},
                                    QStringLiteral("unknown option '%1'").arg(geometry)});
        for (const Mistake& m : mistakes) {
            const ProgramRun r = RunWithoutDisplay(program, m.args, root.path());
            SCOPED_TRACE(m.args.join(QLatin1Char(' ')).toStdString());
            // Status 2 is for a malformed command line; a well-formed call that fails ends with 1,
            // as the next test expects.
            EXPECT_EQ(r.status, 2) << r;
            EXPECT_TRUE(r.out.isEmpty()) << r;
            // The whole text is compared, so an extra line would fail. For msgdrive's malformed
            // call it is "msgdrive: unknown command mount h:" and then "Try 'msgdrive --help' for
            // more information.". Both values go into one arg call, so a percent sign in the
            // reason would not be taken for a place to fill.
            EXPECT_EQ(r.err.toStdString(),
                      QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                          .arg(name, m.reason)
                          .toStdString());
        }
    }
}

// Results on standard output, messages and errors on standard error, in every program.
TEST(Programs, ResultsGoToStandardOutputAndErrorsToStandardError)
{
    Office office;
    // The install calls below name drive H:, so it must be mapped before the first row runs.
    ASSERT_NO_FATAL_FAILURE(MapDrive(office, "admin", "h:", office.share()));
    struct Call {
        const char* what;
        // Held as a function so that building the table runs nothing; the loop below starts the
        // programs one after another.
        std::function<ProgramRun()> run;
        int status;
        QString out;  // exactly; "*" for any text that is not empty
        QString err;  // a part of it; "" for none at all
    };
    const QString H = QStringLiteral("H:\\VANTAMSG");
    // The arguments are copied into the inner function, which outlives this call's parameter. The
    // office is held by reference and outlives the table.
    auto obrina = [&](QStringList args) { return [&office, args] { return office.obrina(args); }; };
    // A null name leaves the last argument out, as --list takes none.
    auto server = [&](const char* action, const char* name) {
        QStringList args{QStringLiteral("--server"), H, QLatin1String(action)};
        if (name)
            args << QLatin1String(name);
        return obrina(args);
    };
    auto kivora = [&](QStringList args) {
        return [&office, args] { return office.kivora(QStringLiteral("ann"), args); };
    };
    // Always as ann, so the k: that one row maps is the k: that later rows look for.
    auto msgdrive = [&](QStringList args) {
        return [&office, args] {
            return office.built(QStringLiteral("platform/msgdrive"), args, QStringLiteral("ann"));
        };
    };
    const QStringList toJohn = {QStringLiteral("--send"), QStringLiteral("--to"),
                                QStringLiteral("John Smith"), QStringLiteral("Hi")};
    // A new share is made this account's and its group's, setgid, 2770.
    const passwd* account = ::getpwuid(::getuid());
    // Either lookup gives null where the system has no entry for the id, as can happen in a
    // container. The number is then expected in place of the name.
    const group* accountGroup = ::getgrgid(::getgid());
    // Begins with a space because the rows put it straight after the directory, which ends in a
    // backslash as the program prints it.
    const QString made =
        QStringLiteral(" created (owner %1, group %2, mode 2770)\n")
            .arg(account ? QString::fromLocal8Bit(account->pw_name) : QString::number(::getuid()),
                 accountGroup ? QString::fromLocal8Bit(accountGroup->gr_name)
                              : QString::number(::getgid()));
    // The rows share one office and must stay in this order. The second install needs the first,
    // and john fails with Ann's name before he succeeds with his own, which the send to him then
    // uses. The refused mapping of k: must leave the earlier one in place, because the next row
    // still unmaps it; only the unmap after that finds nothing.
    const Call calls[] = {
        // The drive letter as typed, in the answer and in the messages.
        {"install", obrina({QStringLiteral("--install"), H}), 0,
         QStringLiteral("Server directory H:\\VANTAMSG\\") + made, QString()},
        {"install, lower case", obrina({QStringLiteral("--install"), QStringLiteral("h:\\SECOND")}),
         0, QStringLiteral("Server directory h:\\SECOND\\") + made, QString()},
        {"install again", obrina({QStringLiteral("--install"), H}), 1, QString(),
         QStringLiteral("Installation Error: Path Already Exists - H:\\VANTAMSG\n")},
        {"add", server("--add", "Ann Brown"), 0, QStringLiteral("User Ann Brown Added OK\n"),
         QString()},
        {"add", server("--add", "John Smith"), 0, QStringLiteral("User John Smith Added OK\n"),
         QString()},
        {"add twice", server("--add", "John Smith"), 1, QString(), QStringLiteral("already exist")},
        {"list", server("--list", nullptr), 0, QStringLiteral("*"), QString()},
        {"workstation",
         [&] { return office.peluda(QStringLiteral("ann"), QStringLiteral("Ann Brown")); }, 0,
         QStringLiteral("Installation Completed Successfully\n"), QString()},
        {"workstation for a name taken",
         [&] { return office.peluda(QStringLiteral("john"), QStringLiteral("Ann Brown")); }, 1,
         QString(), QStringLiteral("Already in use")},
        {"workstation",
         [&] { return office.peluda(QStringLiteral("john"), QStringLiteral("John Smith")); }, 0,
         QStringLiteral("Installation Completed Successfully\n"), QString()},
        {"send", kivora(toJohn), 0, QStringLiteral("Message Sent - John Smith\n"), QString()},
        {"send to nobody",
         kivora({QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("Nobody"),
                 QStringLiteral("Hi")}),
         1, QString(), QStringLiteral("Nobody is not in the user list")},
        {"users", kivora({QStringLiteral("--users")}), 0, QStringLiteral("Ann Brown\nJohn Smith\n"),
         QString()},
        {"drives", msgdrive({QStringLiteral("list")}), 0, QStringLiteral("*"), QString()},
        {"map", msgdrive({QStringLiteral("map"), QStringLiteral("k:"), office.share()}), 0,
         QStringLiteral("*"), QString()},
        {"map a folder that is not there",
         msgdrive({QStringLiteral("map"), QStringLiteral("k:"), office.share() + "/nope"}), 1,
         QString(), QStringLiteral("does not exist")},
        {"unmap", msgdrive({QStringLiteral("unmap"), QStringLiteral("k:")}), 0, QString(),
         QString()},
        {"unmap again", msgdrive({QStringLiteral("unmap"), QStringLiteral("k:")}), 1, QString(),
         QStringLiteral("not mapped")},
    };
    // A failing row does not stop the ones after it, which may then fail only as a result, so look
    // at the first failure first.
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = c.run();
        EXPECT_EQ(r.status, c.status) << r;
        // For output that depends on the machine, such as folder paths, only its presence is
        // checked.
        if (c.out == QLatin1String("*"))
            EXPECT_FALSE(r.out.isEmpty()) << r;
        else
            EXPECT_EQ(r.out, c.out) << r;
        if (c.err.isEmpty())
            EXPECT_TRUE(r.err.isEmpty()) << r;
        else
            EXPECT_TRUE(r.err.contains(c.err)) << r;
    }
}

// A newcomer's first starts: what was read, which drive is missing, and the command that helps.
TEST(Programs, StartMessagesNameTheFileTheDriveAndTheWayOut)
{
    Office office;
    // The share and its server exist from here on, so the refusals below come from ann's side
    // alone: her missing workstation and her unmapped drives.
    ASSERT_NO_FATAL_FAILURE(office.createServer());
    const QString peluda = QStringLiteral("workstation_setup/peluda");
    const QStringList install = {QStringLiteral("--to"),     QStringLiteral("C:\\VANTAMSG"),
                                 QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                                 QStringLiteral("--user"),   QStringLiteral("Ann Brown")};
    // Both refusals of peluda below end with this text, after the lines that give the cause.
    const QString notInstalled =
        QStringLiteral("SetUp: Application is not properly installed\nPlease re-run SetUp at a "
                       "later time to install the Application properly.\n");

    // No workstation on this machine: the client names the WIN.INI it read and peluda.
    ProgramRun r = office.built(QStringLiteral("client/kivora"), {QStringLiteral("--users")},
                                QStringLiteral("ann"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r;
    // The file is named by its path on the host, where the user can open it, and not by its C:
    // path. The text is compared exactly, the two spaces after "path" included.
    EXPECT_EQ(r.err.toStdString(),
              (QStringLiteral("Kivora: Invalid path  in Win.ini\nRead from ")
               + QDir(office.root(QStringLiteral("ann"))).filePath("drive_c/WINDOWS/WIN.INI")
               + QStringLiteral("; set up this workstation with peluda.\nPlease consult your "
                                "system Administrator\nExit Application.\n"))
                  .toStdString());

    // The kit's drive A: not mapped: the path and the drive.
    r = office.built(peluda, install, QStringLiteral("ann"));
    EXPECT_EQ(r.status, 1);
    // H: is not mapped for ann either, but only the kit's drive is reported: peluda stops at the
    // first obstacle.
    EXPECT_EQ(r.err.toStdString(),
              (QStringLiteral("Application SetUp: Not a valid path.\nInstall From: A:\\\nDrive A: "
                              "is not mapped (msgdrive map a: DIR)\n")
               + notInstalled)
                  .toStdString());

    // The server's drive H: not mapped.
    ASSERT_NO_FATAL_FAILURE(MapDrive(office, "ann", "a:", QStringLiteral(VANTAMSG_KIT_DIR)));
    // The same arguments as before. Only the mapping of a: has changed, so the different message
    // shows that the kit was found and the server's path is now what fails.
    r = office.built(peluda, install, QStringLiteral("ann"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.toStdString(),
              (QStringLiteral("Error in path: Invalid Path - H:\\VANTAMSG\nDrive H: is not mapped "
                              "(msgdrive map h: DIR)\n")
               + notInstalled)
                  .toStdString());

    // Installed, then the share's drive unmapped: the client says which drive.
    ASSERT_NO_FATAL_FAILURE(
        office.installWorkstation(QStringLiteral("ann"), QStringLiteral("Ann Brown")));
    // Only the drive goes away; the workstation's files stay, which makes the next start differ
    // from the first one in this test.
    ASSERT_EQ(office
                  .built(QStringLiteral("platform/msgdrive"),
                         {QStringLiteral("unmap"), QStringLiteral("h:")}, QStringLiteral("ann"))
                  .status,
              0);
    r = office.kivora(QStringLiteral("ann"), {QStringLiteral("--users")});
    EXPECT_EQ(r.status, 1);
    // LUMETA.LMF is named here instead of WIN.INI: the client now finds its workstation and fails
    // one step later, at the server's path.
    EXPECT_EQ(r.err.toStdString(),
              "Kivora: Invalid server path H:\\VANTAMSG\\ in LUMETA.LMF\nDrive H: is not mapped "
              "(msgdrive map h: DIR)\nPlease consult your system Administrator\nExit "
              "Application.\n");
}

// Each test gets an office of its own, so message counts start at zero and the tests can run in
// any order.
class SeveralReceivers : public ::testing::Test {
protected:
    // A fatal failure during set-up keeps googletest from running the test body on a half-made
    // office.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(office.createAll()); }
    // The From field of message `slot` of user r.
    QByteArray storedFrom(int r, int slot) const
    {
        // Fields are separated by '@' and counted from zero, so this is the fifth. With fewer
        // fields value() gives an empty array, and the comparison fails instead of reading out of
        // range.
        return office.storedMessage(r, slot).split('@').value(4);
    }
    Office office;
};

TEST_F(SeveralReceivers, EachGetsTheNoteAndItsLine)
{
    // Ann is both sender and receiver, and her name is typed in lower case on purpose: the answer
    // below must give it as the user list writes it.
    const ProgramRun r = office.kivora(QStringLiteral("ann"),
                                       {QStringLiteral("--send"), QStringLiteral("--to"),
                                        QStringLiteral("John Smith"), QStringLiteral("--to"),
                                        QStringLiteral("ann brown"), QStringLiteral("Lunch?")});
    ASSERT_EQ(r.status, 0) << r;
    // One line for each receiver, in the order of the --to options.
    EXPECT_EQ(r.out, QStringLiteral("Message Sent - John Smith\nMessage Sent - Ann Brown\n"));
    EXPECT_EQ(office.user(Office::John).writeCount, 1);
    EXPECT_EQ(office.user(Office::Ann).writeCount, 1);
    // Without --from the note says who sent it: the workstation's user.
    EXPECT_EQ(storedFrom(Office::John, 1), "Ann Brown");
    EXPECT_EQ(storedFrom(Office::Ann, 1), "Ann Brown");
}

TEST_F(SeveralReceivers, OneUnknownReceiverFailsTheCallButNotTheOthers)
{
    // The unknown name comes first, so John's copy shows that the client goes on after a failure.
    const ProgramRun r = office.kivora(QStringLiteral("ann"),
                                       {QStringLiteral("--send"), QStringLiteral("--to"),
                                        QStringLiteral("Nobody"), QStringLiteral("--to"),
                                        QStringLiteral("John Smith"), QStringLiteral("--from"),
                                        QStringLiteral("Monitoring"), QStringLiteral("Disk full")});
    // One failure is enough for status 1 though a message was stored. A script tells the receivers
    // apart by the streams: those served on standard output, those refused on standard error.
    EXPECT_EQ(r.status, 1) << r;
    EXPECT_EQ(r.out, QStringLiteral("Message Sent - John Smith\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Nobody is not in the user list"))) << r;
    EXPECT_EQ(office.user(Office::John).writeCount, 1);
    // --from takes the place of the workstation's user as the sender shown in the note.
    EXPECT_EQ(storedFrom(Office::John, 1), "Monitoring");
}

TEST_F(SeveralReceivers, TheLogNamesRefusalsAndDamageAndDebugOnRequest)
{
    // Starts the installed client directly because each run needs its own logging rules. It
    // returns the exit code and the standard error text.
    auto send = [&](const QString& rules) {
        QProcessEnvironment e = office.environment(QStringLiteral("ann"));
        e.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        // Qt lets this variable override the pattern a program sets, so one left in the caller's
        // environment would change the layout of the lines matched below.
        e.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")),
                {QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("John Smith"),
                 QStringLiteral("Hi")});
        p.closeWriteChannel();
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::pair{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    };
    // This stores John's first message and the verbose run his second. The damage below is done to
    // the second one's entry, so both sends must have succeeded.
    const auto [quiet, quietLog] = send(QString());
    ASSERT_EQ(quiet, 0);
    EXPECT_FALSE(quietLog.contains(QStringLiteral("vantamsg."))) << quietLog.toStdString();
    // The wildcard turns on debug output for every category under "vantamsg.", whichever part of
    // the program writes it.
    const auto [verbose, verboseLog] = send(QStringLiteral("vantamsg.*.debug=true"));
    ASSERT_EQ(verbose, 0);
    // Multiline matching lets the line stand anywhere among the other debug lines. The number in
    // brackets differs on each run, so any digits do.
    EXPECT_TRUE(verboseLog.contains(
        QRegularExpression(QStringLiteral("^kivora\\[\\d+\\] vantamsg.send stored for John Smith$"),
                           QRegularExpression::MultilineOption)))
        << verboseLog.toStdString();

    // Message 2's end in the index made unreadable: the next send is refused, and logged.
    const QString file = office.serverFile(QStringLiteral("Message/")
                                           + office.user(Office::John).trimmedMessageFile());
    QFile f(file);
    // ReadWrite keeps the file's content, whereas WriteOnly alone would empty it; only the four
    // bytes written below may change.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(12));
    ASSERT_EQ(f.write("xxxx"), 4);
    // Closing writes out QFile's buffer, so the client started next reads the damaged bytes.
    f.close();
    // The same rules as the quiet run, which logged nothing: warnings must appear without being
    // asked for.
    const auto [refused, refusedLog] = send(QString());
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(
        refusedLog.contains(QStringLiteral("vantamsg.store warning: ")
                            + QStringLiteral("Error occcurred while trying to send message.")))
        << refusedLog.toStdString();
    // The refusal is logged twice, by the store with the reason and by the send with the
    // receiver's name, so the log tells both what failed and for whom.
    EXPECT_TRUE(
        refusedLog.contains(QStringLiteral("vantamsg.send warning: send to John Smith refused")))
        << refusedLog.toStdString();
}

}  // namespace
