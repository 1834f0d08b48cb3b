// The whole path through the real programs: obrina sets up the server, peluda installs two
// workstations from the kit, Ann's kivora sends from the command line, John's running kivora
// fetches and hands the message to a lumeta process. Each test runs on a private session bus.
#include "NoteItems.h"
#include "Office.h"

#include "client/ClientState.h"
#include "client/ErrorBoxes.h"
#include "client/Receiving.h"
#include "client/StartClient.h"
#include "common/Config.h"
#include "common/Constants.h"
#include "common/MessageRecord.h"
#include "common/MessageStore.h"
#include "common/NoteJournal.h"
#include "platform/bus/Dde.h"
#include "platform/drives/DosPath.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/Ui.h"

#include "TestApplication.h"

#include <QProcess>
#include <QSet>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <string>

using namespace platform;

namespace {

// Command lines know John by this name, the checks on the files know him as Office::John, record
// 2. Both mean the same user because createServer adds Ann Brown first and John Smith second.
const QString JohnSmith = QStringLiteral("John Smith");

// Waits until the running client of user record `r` has signed on (false if it ended).
bool SignedOn(const Office& office, const QProcess& client, int r)
{
    // Each poll reads the user list on the share again. The wait also stops when the client ends,
    // so a crash at start fails at once instead of using up the time limit; the state check after
    // it then tells the two outcomes apart.
    return WaitUntil([&] {
               return office.user(r).status == UserInUse || client.state() == QProcess::NotRunning;
           })
           && client.state() == QProcess::Running;
}

// Asks the running client of `who` to fetch now; it takes requests a moment after it set its
// status, so the request is repeated until one is taken.
ProgramRun FetchNow(const Office& office, const QString& who)
{
    // Declared outside the wait so that the last attempt outlives it.
    ProgramRun fetch;
    WaitUntil([&] {
        fetch = office.kivora(who, {QStringLiteral("--get-messages")});
        return fetch.status == 0;
    });
    // Also returned when the wait gave up; callers must check the status, and the output of that
    // last attempt is what their failure message prints.
    return fetch;
}

// `who` sends `text` to `to` from the command line, dated 19-12-2026 9:05.
ProgramRun SendByScript(const Office& office, const QString& who, const QString& to,
                        const QString& text)
{
    // The fixed date and time keep the stored record independent of the clock.
    return office.kivora(who, {QStringLiteral("--send"), QStringLiteral("--to"), to,
                               QStringLiteral("--date"), QStringLiteral("19-12-2026"),
                               QStringLiteral("--time"), QStringLiteral("9:05"),
                               QStringLiteral("--"), text});
}

// Follows one message through each station in turn: the bytes in John's message file, the counts
// in the user list, the viewer's fields, and the counts again after the fetch.
TEST(WholeOffice, TelephoneMessageSentByScriptOpensInTheReceiversViewer)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());

    // Qt's own window options are taken out before the command line is read as the user
    // name; the configured user starts.
    QProcess& client = office.startClient(
        QStringLiteral("john"), {QStringLiteral("-qwindowgeometry"), QStringLiteral("+10+20")});
    // The user list shows who really started: had "+10+20" been taken for a user name, record 2
    // would not become in use through this client.
    ASSERT_TRUE(SignedOn(office, client, Office::John));

    const ProgramRun users = office.kivora(QStringLiteral("ann"), {QStringLiteral("--users")});
    EXPECT_EQ(users.status, 0) << users;
    EXPECT_EQ(users.out, QStringLiteral("Ann Brown\nJohn Smith\n"));

    // What the store and the viewer must hold. The same fields are checked twice, first as stored
    // bytes, then through the viewer, so `to` has the padded width of the record while the command
    // line gets the plain name.
    MessageFields f;
    f.typeCode = QStringLiteral("tele");
    f.to = FixedField(JohnSmith, UserNameWidth);
    f.from = QStringLiteral("Ann Brown");
    f.telephone = QStringLiteral("020 7946 0958");
    f.extension = QStringLiteral("4711");
    f.date = QStringLiteral("19-12-2026");
    f.time = QStringLiteral("9:05");
    f.takenBy = QStringLiteral("Reception");
    // The stored form of the text piped in below: the "\n" between the lines becomes "\r\n" and
    // the final newline is gone.
    f.text = QStringLiteral("Please call back about the invoice of \u20ac12.\r\nHe is in until 5.");
    // The last argument "-" takes the text from standard input, here as UTF-8. The euro sign
    // therefore passes through a conversion, and the comparison below uses ToStored to get the
    // same bytes.
    const ProgramRun sent = office.kivora(
        QStringLiteral("ann"),
        {QStringLiteral("--send"), QStringLiteral("--to"), JohnSmith, QStringLiteral("--type"),
         QStringLiteral("tele"), QStringLiteral("--from"), f.from, QStringLiteral("--tel"),
         f.telephone, QStringLiteral("--ext"), f.extension, QStringLiteral("--taken-by"), f.takenBy,
         QStringLiteral("--date"), f.date, QStringLiteral("--time"), f.time, QStringLiteral("-")},
        QStringLiteral("Please call back about the invoice of \u20ac12.\nHe is in until 5.\n")
            .toUtf8());
    ASSERT_EQ(sent.status, 0) << sent;
    EXPECT_EQ(sent.out, QStringLiteral("Message Sent - John Smith\n"));
    EXPECT_EQ(office.storedMessage(Office::John, 1), ToStored(JoinMessageRecord(f)));
    // One message written and none read: it waits in the file although John's client is already
    // running, until a fetch is asked for.
    EXPECT_EQ(office.user(Office::John).writeCount, 1);
    EXPECT_EQ(office.user(Office::John).readCount, 0);
    // The script never signs Ann on.
    EXPECT_EQ(office.user(Office::Ann).status, UserAssigned);

    const ProgramRun fetch = FetchNow(office, QStringLiteral("john"));
    ASSERT_EQ(fetch.status, 0) << fetch;

    const QString topic = QStringLiteral("message1");
    // The viewer is a process of its own and may answer its topic only after the fetch command has
    // returned. The test can look on its own bus because ownBus was not called for John.
    ASSERT_TRUE(WaitUntil([&] { return DdeLink::TopicAnswers(QStringLiteral("Lumeta"), topic); }));
    ExpectNoteShows(topic, QStringLiteral("Message 1 - 9:05"), QStringLiteral("Telephone"), f);

    // The running client updates the list in its own time, so the count is polled. Reading leaves
    // writeCount at 1; the two counts being equal means nothing waits.
    ASSERT_TRUE(WaitUntil([&] { return office.user(Office::John).readCount == 1; }));
    EXPECT_EQ(office.user(Office::John).writeCount, 1);
    EXPECT_EQ(client.state(), QProcess::Running);
}

// Fills John's message file without a client running, then fetches with the client's code inside
// the test process, so that the order of the notes and the wrap of both counts can be checked
// exactly.
TEST(WholeOffice, SixtyMessagesBeforeAFetchKeepTheFirstFiftyAndRefuseTheRest)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    // The file holds fifty waiting messages; the 51st and later are refused and say so.
    auto text = [](int n) { return QStringLiteral("Message %1").arg(n, 2, 10, QLatin1Char('0')); };
    auto send = [&](int n) {
        return SendByScript(office, QStringLiteral("ann"), JohnSmith, text(n));
    };
    for (int n = 1; n <= 60; ++n) {
        const ProgramRun r = send(n);
        // Message 50 must still end with 0 and message 51 with 1. An assertion, because one wrong
        // result here makes the counts below meaningless.
        ASSERT_EQ(r.status, n <= 50 ? 0 : 1) << "message " << n << ": " << r;
        // A refusal goes to standard error alone; a script reading standard output must not find a
        // "Message Sent" line.
        if (n > 50) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("Send Error - John Smith"))) << r;
            EXPECT_TRUE(r.out.isEmpty()) << r;
        }
    }
    // The ten refused sends have left the count at 50.
    EXPECT_EQ(office.user(Office::John).writeCount, 50);
    EXPECT_EQ(office.user(Office::John).readCount, 0);

    // John's client's fetch in this process, on his installation, with the viewer installed
    // there: what counts as shown is what his viewers hold, each note once, in its order.
    EnsureApplication();
    // From here the client code in this process sees John's drives and settings. The programs the
    // office runs are not affected: environment() sets VANTAMSG_PREFIX for each of them, so
    // send(61) below still runs as Ann. Declared after the office, so it is undone before the
    // office goes.
    InRoot john(office.root(QStringLiteral("john")));
    // Boxes are recorded instead of opened, where nobody could close them; the test ends by
    // checking that there were none.
    auto ui = std::make_shared<RecordingUi>();
    SeamChange uiSeam(&Seams::ui, ui);
    ClientState state;
    ASSERT_TRUE(ReadClientSettings(state).ok());
    // A failed load has no value and becomes OwnUserUnknown, which is not Loaded, so one
    // comparison catches both a failure and a wrong outcome.
    ASSERT_EQ(LoadClientUserList(state).value_or(UserListLoad::OwnUserUnknown),
              UserListLoad::Loaded);
    // The workstation's own user comes first in the known users. A wrong root or a wrong
    // configured name would show here, before somebody else's messages are fetched.
    ASSERT_EQ(state.Users.KnownUsers[0].recordNumber, Office::John);
    QStringList shown;
    // Kept across all fetches, while `shown` is cleared for each. `shown` therefore holds just the
    // notes that are new since the fetch before, although the journal scan returns the older ones
    // as well.
    QSet<QString> seen;
    QList<long> viewers;
    // One fetch as the client does it, then a scan of the journal. Each entry found, old or new,
    // must still count as shown, and the viewer's process id is kept for the end of the test.
    auto fetch = [&] {
        shown.clear();
        FetchToJournal(state, OpenErrorBox);
        for (const NoteEntry& e : Journal::Scan().entries) {
            EXPECT_TRUE(Journal::IsShown(e.name)) << "note " << e.name.toStdString();
            if (!seen.contains(e.name)) {
                seen.insert(e.name);
                shown << SplitMessageRecord(e.record).text;
                viewers << e.viewer;
            }
        }
    };
    fetch();

    QStringList expected;
    for (int n = 1; n <= 50; ++n)
        expected << text(n);
    // Compares order as well as content: "Message 01" to "Message 50", with no gap, no repeat and
    // nothing from the refused 51 to 60.
    EXPECT_EQ(shown, expected);
    // Both counts stand at 50 now. The wrap does not happen on reading the last message but with
    // the next send.
    EXPECT_EQ(office.user(Office::John).readCount, 50);
    EXPECT_EQ(office.user(Office::John).writeCount, 50);

    // With the counts equal nothing waits, so a second fetch must not bring the fifty notes again.
    fetch();
    EXPECT_TRUE(shown.isEmpty());
    // writeCount is 50, as it was when message 51 was refused. The difference is readCount, then 0
    // and now 50: once all fifty are read, the file takes messages from the first slot again.
    ASSERT_EQ(send(61).status, 0);
    fetch();
    EXPECT_EQ(shown, QStringList{text(61)});
    EXPECT_EQ(office.user(Office::John).readCount, 1);
    EXPECT_EQ(office.user(Office::John).writeCount, 1);  // both wrapped

    // This process opened the user list itself and has to close it; no client process ends here to
    // do so.
    state.Users.UserListFile.Close();
    for (long pid : viewers)
        ::kill(pid_t(pid), SIGTERM);
    // The macro evaluates the streamed part only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(ui->boxes.isEmpty()) << ui->boxes.front().text.toStdString();
}

// Sender and receiver are the same record here, and Ann's command line runs in the same
// environment root as her running client.
TEST(WholeOffice, ANoteToTheOwnUserIsStoredAndFetchedLikeAnyOther)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    QProcess& client = office.startClient(QStringLiteral("ann"));
    ASSERT_TRUE(SignedOn(office, client, Office::Ann));

    const ProgramRun sent = SendByScript(office, QStringLiteral("ann"), QStringLiteral("Ann Brown"),
                                         QStringLiteral("Call the printer service"));
    ASSERT_EQ(sent.status, 0) << sent;
    EXPECT_EQ(sent.out, QStringLiteral("Message Sent - Ann Brown\n"));
    // Only the receiver's count moves; John's record serves as the control.
    EXPECT_EQ(office.user(Office::Ann).writeCount, 1);
    EXPECT_EQ(office.user(Office::John).writeCount, 0);

    const ProgramRun fetch = FetchNow(office, QStringLiteral("ann"));
    ASSERT_EQ(fetch.status, 0) << fetch;
    // viewerItem gives nullopt until the viewer answers, and an empty optional is unequal to a
    // string, so the wait simply goes on.
    ASSERT_TRUE(WaitUntil([&] {
        return office.viewerItem(QStringLiteral("ann"), QStringLiteral("message1"),
                                 QStringLiteral("messbox"))
               == QStringLiteral("Call the printer service");
    }));
    // The viewer shows the receiver at the full record width, so the bare name would not compare
    // equal.
    EXPECT_EQ(office.viewerItem(QStringLiteral("ann"), QStringLiteral("message1"),
                                QStringLiteral("ToField")),
              FixedField(QStringLiteral("Ann Brown"), UserNameWidth));
    ASSERT_TRUE(WaitUntil([&] { return office.user(Office::Ann).readCount == 1; }));
    EXPECT_EQ(client.state(), QProcess::Running);
}

// Two workstations, each with its own desktop bus and running client: a message each way,
// each fetched by the receiver's running client into a viewer on its own desktop.
TEST(WholeOffice, TwoRunningClientsExchangeMessages)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    // Has to come before startClient, because a process gets its bus address from environment()
    // when it starts. Bus names are made from "Lumeta" and the topic, so without separate buses
    // Ann's and John's "message1" would be the same name.
    ASSERT_NO_FATAL_FAILURE(office.ownBus(QStringLiteral("ann")));
    QProcess& ann = office.startClient(QStringLiteral("ann"));
    QProcess& john = office.startClient(QStringLiteral("john"));
    ASSERT_TRUE(SignedOn(office, ann, Office::Ann));
    ASSERT_TRUE(SignedOn(office, john, Office::John));

    // One message and its receiver in the three forms the checks need: `to` for the environment
    // root and desktop, `toRecord` for the counts in the list, `toName` for the command line and
    // the viewer's field.
    struct Leg {
        const char* from;
        const char* to;
        int toRecord;
        const char* toName;
        const char* text;
    };
    // The legs run one after the other, each up to its final counts, so the answer is sent only
    // when the question has been shown.
    const Leg legs[] = {
        {"ann", "john", Office::John, "John Smith", "Lunch at one?"},
        {"john", "ann", Office::Ann, "Ann Brown", "Yes, see you there"},
    };
    for (const Leg& l : legs) {
        SCOPED_TRACE(l.text);
        const QString to = QString::fromLatin1(l.to);
        const ProgramRun sent =
            SendByScript(office, QString::fromLatin1(l.from), QString::fromLatin1(l.toName),
                         QString::fromLatin1(l.text));
        ASSERT_EQ(sent.status, 0) << sent;
        const ProgramRun fetch = FetchNow(office, to);
        ASSERT_EQ(fetch.status, 0) << fetch;
        ASSERT_TRUE(WaitUntil([&] {
            return office.viewerItem(to, QStringLiteral("message1"), QStringLiteral("messbox"))
                   == QString::fromLatin1(l.text);
        }));
        EXPECT_EQ(office.viewerItem(to, QStringLiteral("message1"), QStringLiteral("ToField")),
                  FixedField(QString::fromLatin1(l.toName), UserNameWidth));
        // The counts belong to the receiver's record, so each leg expects 1, not a running total.
        ASSERT_TRUE(WaitUntil([&] { return office.user(l.toRecord).readCount == 1; }));
        EXPECT_EQ(office.user(l.toRecord).writeCount, 1);
    }
    // Each message reached only its own receiver's desktop.
    EXPECT_EQ(office.viewerItem(QStringLiteral("john"), QStringLiteral("message2"),
                                QStringLiteral("messbox")),
              std::nullopt);
    EXPECT_EQ(office.viewerItem(QStringLiteral("ann"), QStringLiteral("message2"),
                                QStringLiteral("messbox")),
              std::nullopt);
    EXPECT_EQ(ann.state(), QProcess::Running);
    EXPECT_EQ(john.state(), QProcess::Running);
}

// One refused command line. The text members are plain pointers, so the strings behind them must
// live as long as the case is used.
struct BadSend {
    const char* what;
    QStringList args;  // after --send
    QByteArray input;
    // Selects the environment root only; the program run is Ann's installed client each time.
    // "nobody" gives a root without an installation.
    const char* who;
    // The table expects 2 where the command line itself is wrong (unknown type or option, missing
    // receiver, text or value) and 1 where it reads well but the message cannot be sent.
    int status;
    // A part of the output, not all of it; for the command line errors it includes line ends, to
    // pin the wording.
    const char* says;  // on standard error
};

// The table, the control characters and the deleted receiver all go through expectRefused, which
// checks the message as well as the unchanged files.
TEST(WholeOffice, BadSendsAreRefusedAndStoreNothing)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    const QString to = QStringLiteral("--to");
    const QStringList toJohn = {to, JohnSmith};
    // A record's text is closed with "@@", hence the refusals of "@@" and of a final "@": "0800@"
    // followed by "@@" could be split in two ways. The NUL case gives its length, 11, since a
    // plain C string would end after "Hello". An empty input means standard input is closed at
    // once.
    const BadSend cases[] = {
        {"receiver not listed",
         {to, QStringLiteral("Mary Jones"), QStringLiteral("Hello")},
         {},
         "ann",
         1,
         "Mary Jones is not in the user list"},
        {"\"@@\" in a field",
         toJohn
             + QStringList{QStringLiteral("--from"), QStringLiteral("Ann@@Brown"),
                           QStringLiteral("Hi")},
         {},
         "ann",
         1,
         "The field \"from\" contains \"@@\""},
        {"a field ending in \"@\"",
         toJohn
             + QStringList{QStringLiteral("--tel"), QStringLiteral("0800@"), QStringLiteral("Hi")},
         {},
         "ann",
         1,
         "The field \"telephone\" contains \"@@\" or ends in \"@\""},
        {"\"@@\" in the text",
         toJohn + QStringList{QStringLiteral("see@@here")},
         {},
         "ann",
         1,
         "The field \"message text\""},
        {"text longer than the store takes", toJohn + QStringList{QStringLiteral("-")},
         QByteArray(LastPosition - DataStart, 'x'), "ann", 1, "text too long"},
        {"text one byte over the store's limit", toJohn + QStringList{QStringLiteral("-")},
         QByteArray(MaxRecordLength + 1, 'x'), "ann", 1, "text too long"},
        {"NUL in the text", toJohn + QStringList{QStringLiteral("-")},
         QByteArray("Hello\0there", 11), "ann", 1, "the text holds the control character \\x00"},
        {"field over its length",
         toJohn
             + QStringList{QStringLiteral("--ext"), QStringLiteral("123456789"),
                           QStringLiteral("Hi")},
         {},
         "ann",
         1,
         "--ext is longer than the 8 characters"},
        {"character the store cannot keep",
         toJohn + QStringList{QStringLiteral("\u03a9mega")},
         {},
         "ann",
         1,
         "cannot keep"},
        {"no configured workstation",
         toJohn + QStringList{QStringLiteral("Hi")},
         {},
         "nobody",
         1,
         "Invalid path  in Win.ini"},
        {"unknown type",
         toJohn
             + QStringList{QStringLiteral("--type"), QStringLiteral("memo"), QStringLiteral("Hi")},
         {},
         "ann",
         2,
         "unknown message type memo"},
        {"no receiver", {QStringLiteral("Hi")}, {}, "ann", 2, "--to NAME is needed"},
        {"no text", toJohn, {}, "ann", 2, "the message text is missing"},
        {"unknown option",
         toJohn + QStringList{QStringLiteral("--urgent"), QStringLiteral("Hi")},
         {},
         "ann",
         2,
         "kivora: unknown option '--urgent'\nTry 'kivora --help' for more information.\n"},
        {"option without its value",
         toJohn + QStringList{QStringLiteral("Hi"), QStringLiteral("--from")},
         {},
         "ann",
         2,
         "kivora: option '--from' requires an argument\n"},
    };
    // Takes its own copies of the three files before the run and compares them afterwards, so a
    // case does not depend on those before it. Comparing whole files also catches a changed count
    // or status that a look at the last message would miss.
    auto expectRefused = [&](const BadSend& c) {
        const QByteArray list = office.userList();
        const QByteArray johns = office.messageFile(Office::John);
        const QByteArray anns = office.messageFile(Office::Ann);
        // Ann's installed client, in the environment root of `who`.
        const ProgramRun r = office.run(
            office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")),
            QStringList{QStringLiteral("--send")} + c.args, QString::fromLatin1(c.who), c.input);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.what << ": " << r;
        EXPECT_TRUE(r.out.isEmpty()) << c.what << ": " << r;
        // The list must be identical too: a refused send neither counts a message nor changes a
        // user's status.
        EXPECT_EQ(office.userList(), list) << c.what;
        EXPECT_EQ(office.messageFile(Office::John), johns) << c.what;
        EXPECT_EQ(office.messageFile(Office::Ann), anns) << c.what;
    };
    for (const BadSend& c : cases)
        expectRefused(c);
    // The window's one-line fields hold no line break and no escape sequence.
    for (const char* option : {"--from", "--tel", "--ext", "--date", "--time", "--taken-by"}) {
        // Each pair is the value sent and the way the message must print it, for instance a line
        // feed as the four characters \x0a. Six options with four values make 24 runs.
        for (const auto& [value, shown] :
             {std::pair{"a\nb", "\\x0a"}, std::pair{"a\rb", "\\x0d"}, std::pair{"\x1b[2J", "\\x1b"},
              std::pair{"a\tb", "\\x09"}}) {
            // `what` and `says` are named strings because the case keeps only their c_str()
            // pointers; both last until the run below is over.
            const std::string what = std::string(option) + " with " + shown;
            const std::string says = std::string(option) + " holds the control character " + shown;
            expectRefused({what.c_str(),
                           toJohn
                               + QStringList{QString::fromLatin1(option),
                                             QString::fromLatin1(value), QStringLiteral("Hi")},
                           {},
                           "ann",
                           1,
                           says.c_str()});
        }
    }

    // A receiver deleted by the administrator is no receiver any more.
    const ProgramRun deleted =
        office.obrina({QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"),
                       QStringLiteral("--delete"), JohnSmith, QStringLiteral("--yes")});
    ASSERT_EQ(deleted.status, 0) << deleted;
    // Deleting marks the record and leaves it in place, so John can still be read as record 2.
    // expectRefused then compares with whatever the deletion has left of his message file.
    ASSERT_EQ(office.user(Office::John).status, UserDeleted);
    expectRefused({"deleted receiver",
                   toJohn + QStringList{QStringLiteral("Hi")},
                   {},
                   "ann",
                   1,
                   "John Smith is not in the user list (or was deleted)"});

    // Nobody to fetch: no client runs on this bus.
    const ProgramRun fetch =
        office.kivora(QStringLiteral("ann"), {QStringLiteral("--get-messages")});
    EXPECT_EQ(fetch.status, 1) << fetch;
    EXPECT_TRUE(fetch.err.contains(QStringLiteral("no client runs in this session"))) << fetch;
}

// Record 10001 is the first whose message file number needs five digits. The test takes such a
// user through adding, installing, sending, signing on and fetching.
TEST(WholeOffice, AUserAddedPastTenThousandReceivesMessages)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createServer());
    ASSERT_NO_FATAL_FAILURE(
        office.installWorkstation(QStringLiteral("ann"), QStringLiteral("Ann Brown")));
    // Users 3 to 10000 as years of adds leave them, written straight into both files.
    QByteArray users = office.userList();
    // Both files are extended in memory and written once; adding the 9998 users with obrina would
    // start as many processes.
    QByteArray vanta = office.read(office.serverFile(QStringLiteral("VANTA.VTF")));
    // Records 1 and 2 are Ann and John. Stopping at 10000 leaves 10001 to the real --add below.
    for (int n = 3; n <= 10000; ++n) {
        UserRecord u;
        u.name = FixedField(QStringLiteral("Generated User %1").arg(n), UserNameWidth);
        u.recordNumber = int16_t(n);
        u.status = UserAdded;
        // The file number is one less than the record number: record 3 gets Gen0002.LMI and record
        // 10000 gets Gen9999.LMI, the last that fits four digits.
        u.messageFile = FixedField(QStringLiteral("Gen%1.LMI").arg(n - 1, 4, 10, QLatin1Char('0')),
                                   MessageFileNameWidth);
        // The order of appending matters: record r is found by its position, at (r - 1) * 45, so
        // record 10001 must start at byte 450000.
        users += u.toBytes();
        VantaUserRecord v;
        v.recordNumber = int16_t(n);
        v.userName = u.name;
        v.text = QStringLiteral("Out");
        v.status = UserAdded;
        vanta += v.toBytes();
    }
    for (const auto& [name, bytes] :
         {std::pair{QStringLiteral("LUMETA.LMF"), users}, {QStringLiteral("VANTA.VTF"), vanta}}) {
        // The file closes at the end of each turn, which writes out what is still buffered before
        // obrina opens it.
        QFile f(office.serverFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    const QString zoe = QStringLiteral("Zoe Leeds");
    const ProgramRun add = office.obrina(
        {QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"), QStringLiteral("--add"), zoe});
    ASSERT_EQ(add.status, 0) << add;
    // The number grows to a fifth digit and the name keeps its three letters, "Lee" from Leeds: 3
    // + 5 characters before the extension.
    EXPECT_EQ(office.user(10001).trimmedMessageFile(), QStringLiteral("Lee10000.LMI"));
    ASSERT_NO_FATAL_FAILURE(office.installWorkstation(QStringLiteral("zoe"), zoe));

    const ProgramRun sent =
        SendByScript(office, QStringLiteral("ann"), zoe, QStringLiteral("Hello"));
    ASSERT_EQ(sent.status, 0) << sent;
    EXPECT_EQ(sent.out, QStringLiteral("Message Sent - Zoe Leeds\n"));
    // The text is the last part of the record and "@@" closes it. Reading slot 1 through user
    // 10001 also proves that the list names the right message file.
    EXPECT_TRUE(office.storedMessage(10001, 1).endsWith("Hello@@"))
        << office.storedMessage(10001, 1).toStdString();

    QProcess& client = office.startClient(QStringLiteral("zoe"));
    ASSERT_TRUE(SignedOn(office, client, 10001));
    const ProgramRun fetch = FetchNow(office, QStringLiteral("zoe"));
    ASSERT_EQ(fetch.status, 0) << fetch;
    EXPECT_TRUE(WaitUntil([&] { return office.user(10001).readCount == 1; }));
}

}  // namespace

namespace {

// A name stored on the share reaches the terminal with its control characters escaped: the
// administrator's list, the receivers and a send's result line.
TEST(WholeOffice, StoredNamesReachTheTerminalEscaped)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    // The programs take no such name; whoever writes the share can store one.
    const QByteArray placeholder = "Eve-owned-01234";
    // An escape sequence that sets the window title, the bell that ends it, and one that clears
    // the screen: 3 + 1 + 6 + 1 + 1 + 3 = 15 bytes.
    const QByteArray forged = "Eve\x1b]0;own\x07\x1b[2J";
    // The replacement is made inside a file of fixed-length records; a different length would
    // shift everything behind it.
    ASSERT_EQ(placeholder.size(), forged.size());
    const QString eve = QString::fromLatin1(forged);
    const QString shown = QStringLiteral("Eve\\x1b]0;own\\x07\\x1b[2J");
    const QString server = QStringLiteral("H:\\VANTAMSG");
    const ProgramRun added =
        office.obrina({QStringLiteral("--server"), server, QStringLiteral("--add"),
                       QString::fromLatin1(placeholder)});
    ASSERT_EQ(added.status, 0) << added;
    // A receiver the clients offer: a workstation has taken the name.
    ASSERT_NO_FATAL_FAILURE(
        office.installWorkstation(QStringLiteral("eve"), QString::fromLatin1(placeholder)));
    {
        QFile list(office.serverFile(QStringLiteral("LUMETA.LMF")));
        ASSERT_TRUE(list.open(QIODevice::ReadWrite));
        QByteArray bytes = list.readAll();
        // Exactly one match, so that the replacement changes Eve's name field and nothing else.
        ASSERT_EQ(bytes.count(placeholder), 1);
        bytes.replace(placeholder, forged);
        // readAll left the position at the end; without the seek the whole list would be appended
        // to itself.
        list.seek(0);
        ASSERT_EQ(list.write(bytes), bytes.size());
    }
    // The send must be given the raw name to find the record; only what is printed is escaped.
    const ProgramRun runs[] = {
        office.obrina({QStringLiteral("--server"), server, QStringLiteral("--list")}),
        office.run(office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")),
                   {QStringLiteral("--users")}, QStringLiteral("ann")),
        office.run(office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")),
                   {QStringLiteral("--send"), QStringLiteral("--to"), eve, QStringLiteral("Hi")},
                   QStringLiteral("ann")),
    };
    for (const ProgramRun& r : runs) {
        EXPECT_EQ(r.status, 0) << r;
        EXPECT_TRUE(r.out.contains(shown)) << r;
        // Standard error is checked as well, since a terminal shows both. 0x1b and 0x07 are the
        // control characters in the forged name.
        for (const QString& printed : {r.out, r.err}) {
            EXPECT_FALSE(printed.contains(QChar(0x1b))) << r;
            EXPECT_FALSE(printed.contains(QChar(0x07))) << r;
        }
    }
    EXPECT_TRUE(runs[2].out.contains(QStringLiteral("Message Sent - ") + shown)) << runs[2];
}

// `kivora --send -` reads no more than a message can hold: a longer stream is refused while
// its writer still writes, and the writer meets a closed pipe instead of being read to its end.
TEST(WholeOffice, SendStopsReadingStandardInputBeyondWhatAMessageHolds)
{
    Office office;
    ASSERT_NO_FATAL_FAILURE(office.createAll());
    int pipeFds[2];
    // O_CLOEXEC keeps both original ends out of the client. If it inherited the write end, its own
    // standard input would never come to an end.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    QProcess p;
    p.setProcessEnvironment(office.environment(QStringLiteral("ann")));
    const int readEnd = pipeFds[0];
    // Runs in the child just before the program starts and puts the pipe in place of the standard
    // input QProcess has set up. The copy made by dup2 does not carry O_CLOEXEC, so it survives
    // the start.
    p.setChildProcessModifier([readEnd] { ::dup2(readEnd, STDIN_FILENO); });
    p.start(office.installed(QStringLiteral("ann"), QStringLiteral("kivora.exe")),
            {QStringLiteral("--send"), QStringLiteral("--to"), JohnSmith, QStringLiteral("-")});
    // Once started, the client has its own copy and the test can close its read end. This must
    // happen before the writing: while the test held a reader, the write would block on a full
    // pipe instead of failing with EPIPE.
    ASSERT_TRUE(p.waitForStarted(10000));
    ::close(readEnd);
    // Far more than the client may read; a client that read it all would see it to its end.
    constexpr qint64 Stream = qint64(64) << 20;
    const QByteArray chunk(1 << 16, 'x');
    struct sigaction old = {};
    struct sigaction set = {};
    // By default SIGPIPE would end the test process at the first write to the closed pipe.
    // Ignored, it lets write return EPIPE; the old handling is put back after the loop.
    set.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &set, &old);
    qint64 written = 0;
    int error = 0;
    // Ends either with the whole 64 MiB taken, which leaves `error` at 0, or with the first real
    // write error.
    while (written < Stream) {
        const ssize_t n = ::write(pipeFds[1], chunk.constData(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        // A short write needs no special care, as each byte of the stream is the same.
        written += n;
    }
    ::close(pipeFds[1]);
    ::sigaction(SIGPIPE, &old, nullptr);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(error, EPIPE) << "written " << written;
    // 4 MiB of the 64 offered. What still lies unread in the pipe counts as written too, so the
    // bound leaves room above the client's own limit.
    EXPECT_LT(written, qint64(4) << 20) << "the client read no further than its limit and a pipe";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains("text too long"));
    EXPECT_EQ(office.user(Office::John).writeCount, 0) << "nothing stored";
}

// Runs `command` with `args` and says whether it ended with status 0.
bool Ran(const QString& command, const QStringList& args)
{
    QProcess p;
    p.start(command, args);
    // False as well for a command that cannot be started or takes longer than a minute.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The server directory replaced under John's running client while it holds its user list: the
// client goes on with the file now there, shows what is sent after, and vouches for John there.
TEST(WholeOffice, ARunningClientFollowsItsShareWhenTheShareIsReplacedByACopy)
{
    struct Case {
        const char* what;
        bool remap;  // John's drive H: unmapped while it happens, then mapped again
    };
    const Case cases[] = {
        {"the share deleted and restored from a backup copy", false},
        {"the drive unmapped, the share replaced meanwhile, the drive mapped again", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new office for each case, so counts and note numbers start afresh.
        Office office;
        ASSERT_NO_FATAL_FAILURE(office.createAll());
        QProcess& john = office.startClient(QStringLiteral("john"));
        ASSERT_TRUE(SignedOn(office, john, Office::John));
        const QString ann = QStringLiteral("ann"), johns = QStringLiteral("john");
        const auto shows = [&](const QString& topic, const QString& text) {
            return WaitUntil(
                [&] { return office.viewerItem(johns, topic, QStringLiteral("messbox")) == text; });
        };
        ASSERT_EQ(SendByScript(office, ann, JohnSmith, QStringLiteral("Before")).status, 0);
        ASSERT_EQ(FetchNow(office, johns).status, 0);
        ASSERT_TRUE(shows(QStringLiteral("message1"), QStringLiteral("Before")));
        // Has to be seen before the copy is made: a backup with readCount still 0 would offer
        // "Before" to the client again after the restore.
        ASSERT_TRUE(WaitUntil([&] { return office.user(Office::John).readCount == 1; }));

        const QString server = office.share() + QStringLiteral("/VANTAMSG");
        const QString backup = office.base() + QStringLiteral("/backup");
        // Runs in John's environment root, so only his drive table changes.
        const auto msgdrive = [&](const QStringList& args) {
            return office.built(QStringLiteral("platform/msgdrive"), args, johns).status;
        };
        ASSERT_TRUE(Ran(QStringLiteral("cp"), {QStringLiteral("-a"), server, backup}));
        // Ann's H: stays mapped in both cases, so her send below meets a missing directory, not a
        // missing drive.
        if (c.remap) {
            ASSERT_EQ(msgdrive({QStringLiteral("unmap"), QStringLiteral("h:")}), 0);
        }
        ASSERT_TRUE(QDir(server).removeRecursively());
        // Meanwhile a send finds no server directory and says so; the client's fetch finds
        // nothing to show.
        const ProgramRun refused = SendByScript(office, ann, JohnSmith, QStringLiteral("Lost"));
        EXPECT_NE(refused.status, 0) << refused;
        EXPECT_FALSE(refused.err.isEmpty()) << refused;
        // Status 0 says that the running client took the request, even with the server directory
        // gone.
        if (!c.remap) {
            EXPECT_EQ(FetchNow(office, johns).status, 0);
        }
        // The target must not exist at this point: cp would otherwise put the copy inside it as
        // VANTAMSG/backup.
        ASSERT_TRUE(Ran(QStringLiteral("cp"), {QStringLiteral("-a"), backup, server}));
        if (c.remap) {
            ASSERT_EQ(msgdrive({QStringLiteral("map"), QStringLiteral("h:"), office.share()}), 0);
        }

        const ProgramRun after = SendByScript(office, ann, JohnSmith, QStringLiteral("After"));
        ASSERT_EQ(after.status, 0) << after;
        ASSERT_EQ(FetchNow(office, johns).status, 0);
        // The second note on John's desktop is "After"; had "Lost" been stored somewhere, it would
        // have come first.
        EXPECT_TRUE(shows(QStringLiteral("message2"), QStringLiteral("After")));
        // 1 from the backup and 1 for "After", so the client counts on in the restored file.
        EXPECT_TRUE(WaitUntil([&] { return office.user(Office::John).readCount == 2; }));
        EXPECT_EQ(office.user(Office::John).status, UserInUse);
        // The administrator sees John's running client on the restored file.
        const ProgramRun list = office.obrina(
            {QStringLiteral("--server"), QStringLiteral("H:\\VANTAMSG"), QStringLiteral("--list")});
        ASSERT_EQ(list.status, 0) << list;
        // section counts from 0, so this is the third line of the list. Both words are looked for
        // in that one line, so another user's "in use" cannot satisfy the check.
        const QString johnLine = list.out.section(QLatin1Char('\n'), 2, 2);
        EXPECT_TRUE(johnLine.contains(JohnSmith) && johnLine.contains(QStringLiteral("in use")))
            << list;
        EXPECT_EQ(john.state(), QProcess::Running);
    }
}

}  // namespace
