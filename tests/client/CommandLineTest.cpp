// The scripted actions' own rules: their parsing, the field limits they share with the form,
// and the running client's answer to a request from another process. (The actions through the
// real programs are tested in tests/e2e.)
#include "RecordingViewers.h"
#include "ClientOffice.h"

#include "client/CommandLine.h"
#include "client/Receiving.h"
#include "client/Delivery.h"
#include "client/ViewerHandoff.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// An empty result means the line was accepted and the call goes on with what was filled into
// `call`; a value is the exit status to end with. EXPECT_FALSE on the result therefore tests that
// no status was returned, so even a status of 0 would fail it.
std::optional<int> Read(const QStringList& args, ClientCall& call)
{
    return ReadClientCommandLine(args, call);
}

TEST(ClientCommandLine, OnlyTheActionsLeaveTheWindow)
{
    // One ClientCall serves all the reads on purpose: after --users the empty line must give
    // Window again, and the second name must replace John Smith rather than add to it. The parser
    // has to set these fields anew on each call and cannot lean on their defaults.
    ClientCall call;
    EXPECT_FALSE(Read({QStringLiteral("--get-messages")}, call));
    EXPECT_EQ(call.action, ClientCall::GetMessages);
    EXPECT_FALSE(Read({QStringLiteral("--users")}, call));
    EXPECT_EQ(call.action, ClientCall::Users);
    // Words are the window's user name, as they always were.
    EXPECT_FALSE(Read({}, call));
    EXPECT_EQ(call.action, ClientCall::Window);
    EXPECT_FALSE(Read({QStringLiteral("John"), QStringLiteral("Smith")}, call));
    EXPECT_EQ(call.action, ClientCall::Window);
    EXPECT_EQ(call.userName, (QStringList{QStringLiteral("John"), QStringLiteral("Smith")}));
    // A bare -- ends the options, so the word after it is taken as a name although it begins with
    // a dash.
    EXPECT_FALSE(Read({QStringLiteral("--"), QStringLiteral("-odd name")}, call));
    EXPECT_EQ(call.userName, QStringList{QStringLiteral("-odd name")});
}

TEST(ClientCommandLine, MalformedCallsEndWithStatusTwo)
{
    // The rows without a remark stand for, in order: two unknown options, an unknown type code,
    // --from given twice (only --to may repeat), --users with an option or a word it doesn't take,
    // two actions in one call, and an option of --send after plain name words.
    const QStringList calls[] = {
        {QStringLiteral("-H")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("--send"), QStringLiteral("hi")},                         // no --to
        {QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("A")},  // no text
        {QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("A"),
         QStringLiteral("--type"), QStringLiteral("memo"), QStringLiteral("hi")},
        {QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("A"),
         QStringLiteral("--from"), QStringLiteral("x"), QStringLiteral("--from"),
         QStringLiteral("y"), QStringLiteral("hi")},
        {QStringLiteral("--users"), QStringLiteral("--to"), QStringLiteral("A")},
        {QStringLiteral("--users"), QStringLiteral("extra")},
        {QStringLiteral("--users"), QStringLiteral("--get-messages")},
        {QStringLiteral("John"), QStringLiteral("--to"), QStringLiteral("A")},
    };
    for (const QStringList& args : calls) {
        // A fresh call for each row, so nothing left by one malformed line can influence the next.
        ClientCall call;
        EXPECT_EQ(Read(args, call), std::optional<int>(2)) << args.join(u' ').toStdString();
    }
}

// A kit that lost its window program: the window's command line fails and says so, instead of
// ending as if the window had been shown and closed.
TEST(ClientCommandLine, WithoutItsWindowProgramTheWindowCallFails)
{
    // The program is copied alone into an empty directory, so the window program can't be found
    // beside it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString alone = dir.filePath(QStringLiteral("kivora.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIVORA_PROGRAM), alone));
    QProcess p;
    p.start(alone, {QStringLiteral("smith")});
    // The limit turns a program that hangs or waits for a user into a failure here. The exit code
    // below has meaning only after a normal exit, hence the check of the exit status first.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("kivoraw.exe")) << "names what is missing";
}

TEST(ClientCommandLine, SendOptions)
{
    ClientCall call;
    // Options and words may be mixed: Call and me are collected around the options, and --soon
    // counts as a word because it follows the bare --. The receiver " smith " matches Smith once
    // trimmed and compared without case, so it is dropped and the first spelling stays.
    ASSERT_FALSE(Read({QStringLiteral("--send"), QStringLiteral("Call"), QStringLiteral("--to"),
                       QStringLiteral("Smith"), QStringLiteral("--type"), QStringLiteral("URGE"),
                       QStringLiteral("--to"), QStringLiteral("Brown"), QStringLiteral("--to"),
                       QStringLiteral(" smith "), QStringLiteral("me"), QStringLiteral("--"),
                       QStringLiteral("--soon")},
                      call));
    const SendOptions& o = call.send;
    EXPECT_EQ(call.action, ClientCall::Send);
    // Each receiver once, in the order given.
    EXPECT_EQ(o.to, (QStringList{QStringLiteral("Smith"), QStringLiteral("Brown")}));
    EXPECT_EQ(o.typeCode, QStringLiteral("urge"));  // the stored code, whatever the case
    EXPECT_EQ(o.words, (QStringList{QStringLiteral("Call"), QStringLiteral("me"),
                                    QStringLiteral("--soon")}));
    // Not given is an empty optional, which is distinct from an option given with empty text, as
    // in the second call below.
    EXPECT_FALSE(o.date);
    EXPECT_FALSE(o.time);
    EXPECT_FALSE(o.from);  // the workstation's user name

    ClientCall empty;
    ASSERT_FALSE(Read({QStringLiteral("--send"), QStringLiteral("--to"), QStringLiteral("Smith"),
                       QStringLiteral("--date"), QString(), QStringLiteral("--from"), QString(),
                       QStringLiteral("-")},
                      empty));
    // An absent option would fail this comparison, since an optional without a value never equals
    // a QString, not even an empty one.
    EXPECT_EQ(empty.send.date, QString());  // given empty: stays empty
    EXPECT_EQ(empty.send.from, QString());
    EXPECT_EQ(empty.send.typeCode, QStringLiteral("info"));
    // A single dash is a word of the text, neither an option nor the end of the options.
    EXPECT_EQ(empty.send.words, QStringList{QStringLiteral("-")});
}

TEST(ClientCommandLine, FieldLimitsAreTheForms)
{
    ClientOffice office;
    // The window is only constructed, without InitMainWindow, so the limits must already be set by
    // the constructor.
    posend w(office.state);
    EXPECT_EQ(ControlByName<QLineEdit>(&w, "fromfield")->maxLength(), FromFieldLength);
    EXPECT_EQ(ControlByName<QLineEdit>(&w, "intel")->maxLength(), TelFieldLength);
    EXPECT_EQ(ControlByName<QLineEdit>(&w, "inext")->maxLength(), ExtFieldLength);
    EXPECT_EQ(ControlByName<QLineEdit>(&w, "datefield")->maxLength(), DateFieldLength);
    EXPECT_EQ(ControlByName<QLineEdit>(&w, "timefield")->maxLength(), TimeFieldLength);
    EXPECT_EQ(ControlByName<QLineEdit>(&w, "takenfield")->maxLength(), TakenFieldLength);
}

TEST(ClientCommandLine, RunningClientFetchesAfterAnsweringTheRequest)
{
    ClientOffice office(
        {{QStringLiteral("BROWN"), UserAssigned, QStringLiteral("Brow0001.LMI"), 1, 0}});
    // The text starts after 400 bytes, the 8 digits and 392 blanks; the viewer is expected to show
    // only hello.
    office.env.writeFile(office.messagePath(1),
                         QByteArray("04010406") + QByteArray(392, ' ') + "hello");
    auto w = office.openWindow();
    ASSERT_TRUE(w);
    RecordingViewers viewers(office.env, office.programDir);
    // Any value but 0 will do: it makes the reset checked below visible.
    office.state.MinutesSincePoll = 3;

    EXPECT_EQ(AnswerClientCommand(*w, QStringLiteral("get-messages")),
              QLatin1String(CommandAccepted));
    // This has to stand before the wait, because the fetch runs only after the answer has been
    // returned and the viewer starts during the wait.
    EXPECT_TRUE(viewers.started().isEmpty());  // the caller is answered first
    EXPECT_TRUE(WaitUntil([&] { return viewers.shown() == QStringList{QStringLiteral("hello")}; }))
        << viewers.shown().join(u'|').toStdString();
    EXPECT_EQ(office.state.MinutesSincePoll, 0);
    EXPECT_EQ(office.record(1).readCount, 1);

    // A command that isn't known is answered with a text that repeats it, and the window stays
    // open for the close below.
    EXPECT_EQ(AnswerClientCommand(*w, QStringLiteral("reboot")),
              QStringLiteral("unknown command: reboot"));
    w->CloseMainWindow();
}

}  // namespace
