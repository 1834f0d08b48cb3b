// Workstations that die in the middle of a send or a fetch, and a message file write that fails
// half-way: no record stays locked, nobody else's files change, the victim's record and message
// file stay readable, and the next send and fetch work.
//
// Each victim sender is a child forked from the test that runs the client's real SendToUser
// and is killed with SIGKILL: at a chosen file change it reports, or after a random number of
// microseconds. A victim receiver is the client's own fetch in a process of its own, with
// viewers that speak the viewer's protocol, ended at a chosen step of its fetch.
#include "ForkedOffice.h"

#include "client/NoteDelivery.h"
#include "client/RecordingViewers.h"
#include "common/NoteJournal.h"
#include "common/ViewerContract.h"
#include "TestApplication.h"
#include "platform/bus/Dde.h"
#include "platform/runtime/Seams.h"
#include "platform/runtime/RunError.h"
#include "WaitUntil.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <random>

using namespace platform;

namespace {

constexpr int InFlight = 666;  // the message the killed sender was sending

const QString VictimProgramDir = QStringLiteral("C:\\VANTAMSG\\");

// The victim's client as a process of its own (this program again, CrashChildProcess.Run): the
// client's own fetch, journal and hand-off to ProgramDir's viewers, which speak the viewer's
// protocol. It ends itself at `clientStep` and kills the newest viewer at `viewerStep`
// ("step@pass", either empty). `mode` "start": the notes of the journal are shown again first,
// as at a start; "close": the person closes every note once the fetch is done. Gives the
// messages shown meanwhile, as crash seq numbers in the order shown; a box of the victim fails
// the test unless a viewer was killed.
QList<int> RunVictim(CrashOffice& office, const QString& clientStep, const QString& viewerStep,
                     const QString& mode)
{
    RecordingViewers viewers(office.env, VictimProgramDir, false);
    const qsizetype before = viewers.shownNotes().size();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CRASH_TEST_CHILD"),
               QStringList{clientStep, viewerStep, mode}.join(u';'));
    child.setProcessEnvironment(env);
    child.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    child.setArguments({QStringLiteral("--gtest_filter=CrashChildProcess.Run")});
    child.start();
    EXPECT_TRUE(child.waitForFinished(240000));
    const QByteArray said = child.readAllStandardOutput();
    EXPECT_TRUE(said.contains(clientStep.isEmpty() ? QByteArray("done") : QByteArray("at ")))
        << said.toStdString() << child.readAllStandardError().toStdString();
    // A viewer killed before its poke is reported ("Error in DDE conversation"); nothing else.
    if (viewerStep.isEmpty()) {
        EXPECT_FALSE(said.contains("box ")) << said.toStdString();
    }
    QList<int> shown;
    for (const RecordingViewers::Shown& note : viewers.shownNotes().mid(before))
        shown << CrashSeq(note.record);
    if (mode != QLatin1String("close"))
        viewers.keepRunning();
    return shown;
}

// What the victim's fetch shows, as crash seq numbers in the order shown.
QList<int> FetchAsVictim(CrashOffice& office) { return RunVictim(office, {}, {}, "close"); }

// Shapes the victim's file as the sender: `read` messages of `readFiller` letters that the
// victim has fetched, then the unread messages 101, 102, ... of 100 letters. The office is then
// the sender's.
void ShapeVictimFile(CrashOffice& office, int read, int readFiller, int unread)
{
    office.become(QStringLiteral("Sender"));
    const int16_t victim = office.indexOf(VictimRecord);
    for (int seq = 1; seq <= read; ++seq)
        ASSERT_EQ(AsShown(SendToUser(office.state, victim,
                                     RecordFor(QStringLiteral("Victim"), seq, readFiller))),
                  Sent::Ok);
    ASSERT_EQ(FetchAsVictim(office).size(), read);
    for (int seq = 101; seq <= 100 + unread; ++seq)
        ASSERT_EQ(AsShown(SendToUser(office.state, victim,
                                     RecordFor(QStringLiteral("Victim"), seq, 100))),
                  Sent::Ok);
}

int StepReport = -1;  // the pipe of the sender child
int StepsToGo = 0;    // the child dies before the change this counts down to; 0: never

void ReportStep(const char* change, const QString& file)
{
    WriteAll(StepReport,
             QByteArray(change) + ' ' + file.section(QLatin1Char('\\'), -1).toUtf8() + '\n');
    if (--StepsToGo == 0)
        ::raise(SIGKILL);
}

// A sender child's work: sends message InFlight to the victim, reporting each file change
// ("write CRSH0001.LMI") before it makes it, and dies by SIGKILL just before change `stopAt`
// (never for 0). Ends with "sent" or "failed" when it lives.
int SendReportingChanges(int out, CrashOffice& office, int stopAt, int filler)
{
    office.state.Users.UserListFile.Close();
    office.state.Users.OwnUserTemplate.name = FixedField(QStringLiteral("SENDER"), UserNameWidth);
    if (LoadKnownUsers(office.state.Users, office.state.Settings).value_or(-1) < 0)
        return 2;
    StepReport = out;
    StepsToGo = stopAt;
    SeamChange changes(&Seams::beforeFileChange, ReportStep);
    WriteAll(out, "R");
    const Sent result = AsShown(SendToUser(office.state, office.indexOf(VictimRecord),
                                           RecordFor(QStringLiteral("Victim"), InFlight, filler)));
    WriteAll(out, result == Sent::Ok ? "sent\n" : "failed\n");
    return 0;
}

QStringList Lines(const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

// A sender killed just before each file change its send makes: the receiver is shown the
// message exactly when the record's count was written, everything else is as before, and the
// next send and fetch are whole.
TEST(Crash, SendersKilledBeforeEachFileChangeOfSendToUserDamageNothing)
{
    struct Case {
        const char* name;
        int read;        // messages the victim has fetched already
        int readFiller;  // their letters
        int unread;      // messages 101, 102, ... waiting
        int filler;      // letters of the message in flight
    };
    const Case cases[] = {
        {"the first message of a fresh file", 0, 0, 0, 20},
        {"behind two unread messages", 3, 50, 2, 20},
        {"a long text starts the file again at slot 1", 19, 400, 2, 300},
        {"the count goes on from slot 50 to slot 1", 48, 10, 2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> waiting;
        for (int seq = 101; seq <= 100 + c.unread; ++seq)
            waiting << seq;

        // The changes of a whole send, in its order: the text and its index entry before the
        // count that makes the message readable, the unlock last.
        QStringList changes;
        {
            CrashOffice office;
            ASSERT_NO_FATAL_FAILURE(ShapeVictimFile(office, c.read, c.readFiller, c.unread));
            Child whole([&](int out) { return SendReportingChanges(out, office, 0, c.filler); });
            ASSERT_TRUE(whole.waitReady());
            ASSERT_EQ(whole.wait(), 0);
            changes = Lines(whole.output());
            ASSERT_EQ(changes.takeLast(), QStringLiteral("sent"));
            ASSERT_EQ(FetchAsVictim(office), waiting + QList<int>{InFlight});
        }
        const QString message = QStringLiteral("write ") + MessageFileOf(VictimRecord);
        const QString count = QStringLiteral("write LUMETA.LMF");
        ASSERT_EQ(changes.mid(changes.size() - 2),
                  (QStringList{count, QStringLiteral("unlock LUMETA.LMF")}))
            << changes.join(u',').toStdString();
        ASSERT_GE(changes.count(message), 2) << "the text and its index entry";
        ASSERT_EQ(changes.count(message), changes.size() - 2);

        for (int stop = 1; stop <= changes.size(); ++stop) {
            SCOPED_TRACE(QStringLiteral("killed before change %1, %2")
                             .arg(stop)
                             .arg(changes[stop - 1])
                             .toStdString());
            CrashOffice office;
            ASSERT_NO_FATAL_FAILURE(ShapeVictimFile(office, c.read, c.readFiller, c.unread));
            const auto others = office.othersThan(VictimRecord);
            Child sender(
                [&](int out) { return SendReportingChanges(out, office, stop, c.filler); });
            ASSERT_TRUE(sender.waitReady());
            ASSERT_EQ(sender.wait(), -SIGKILL);
            // It reported where it was: every change before, and the one it died at.
            ASSERT_EQ(Lines(sender.output()), changes.mid(0, stop));

            EXPECT_EQ(office.heldLocks(), QStringList());
            EXPECT_EQ(office.othersThan(VictimRecord), others);
            EXPECT_EQ(office.damage(VictimRecord), QString());
            const bool counted = changes.mid(0, stop - 1).contains(count);
            EXPECT_EQ(FetchAsVictim(office),
                      waiting + (counted ? QList<int>{InFlight} : QList<int>{}));
            EXPECT_TRUE(office.env.ui()->boxes.isEmpty())
                << office.env.ui()->boxes.value(0).text.toStdString();

            office.become(QStringLiteral("Sender"));
            ASSERT_EQ(AsShown(SendToUser(office.state, office.indexOf(VictimRecord),
                                         RecordFor(QStringLiteral("Victim"), 667))),
                      Sent::Ok)
                << office.env.ui()->boxes.value(0).text.toStdString();
            EXPECT_EQ(FetchAsVictim(office), QList<int>{667});
            EXPECT_EQ(office.damage(VictimRecord), QString());
        }
    }
}

// Random kills over a run of sends: whatever the moment, what was reported sent is shown once,
// in order, and nothing is damaged. Where the kills fell depends on the machine; only printed.
TEST(Crash, SendersKilledAnywhereInSendToUserDamageNothing)
{
    CrashOffice office;
    const auto others = office.othersThan(VictimRecord);
    std::mt19937 random(11);
    constexpr int Kills = 120;

    QList<int> reported;  // seq numbers the killed senders had seen "sent"
    QList<int> shown;     // what the victim's fetches handed off
    int nextSeq = 1;
    int halfWritten = 0;       // kills that left the text in the file but not the count
    int storedUnreported = 0;  // kills after the record was written, before the report
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        const int first = nextSeq;
        Child sender([first, &office](int out) {
            office.state.Users.UserListFile.Close();
            office.state.Users.OwnUserTemplate.name =
                FixedField(QStringLiteral("SENDER"), UserNameWidth);
            if (LoadKnownUsers(office.state.Users, office.state.Settings).value_or(-1) < 0)
                return 2;
            int16_t victim = -1;
            for (int16_t k = 1; k <= office.state.Users.KnownUserCount; ++k) {
                if (office.state.Users.KnownUsers[k].recordNumber == VictimRecord)
                    victim = k;
            }
            WriteAll(out, "R");
            for (int seq = first;; ++seq) {
                // The victim fetches only between two senders: this one stops well before the
                // overwrite rule could come into it, and waits for its end.
                QByteArray b;
                office.state.Users.UserListFile.Get(VictimRecord, b);
                if (UnreadCount(UserRecord::fromBytes(b)) >= 25)
                    ::pause();
                const Sent result = AsShown(
                    SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq)));
                if (result != Sent::Ok) {
                    const auto& boxes = static_cast<RecordingUi&>(UserInterface()).boxes;
                    WriteAll(out, "failed "
                                      + (boxes.isEmpty() ? QByteArray() : boxes[0].text.toUtf8())
                                      + '\n');
                    ::pause();
                }
                WriteAll(out, QByteArray::number(seq) + '\n');
            }
        });
        ASSERT_TRUE(sender.ok());
        ASSERT_TRUE(sender.waitReady());
        Pause(int(random() % 800));
        sender.kill();
        const QByteArray output = sender.output();
        ASSERT_FALSE(output.contains("failed")) << output.toStdString();
        const QList<int> sent = Numbers(output);
        reported << sent;
        // The send in flight may or may not have been stored.
        const int inFlight = sent.isEmpty() ? first : sent.last() + 1;
        nextSeq = inFlight + 1;
        const bool textWritten = CrashOffice::bytes(office.fileHost(VictimRecord))
                                     .contains(CrashText(inFlight).toLatin1());

        ASSERT_EQ(office.heldLocks(), QStringList());
        ASSERT_EQ(office.othersThan(VictimRecord), others);
        ASSERT_EQ(office.damage(VictimRecord), QString());

        // The victim fetches: every text whole and new.
        const qsizetype before = shown.size();
        shown << FetchAsVictim(office);
        ASSERT_TRUE(office.env.ui()->boxes.isEmpty())
            << office.env.ui()->boxes.value(0).text.toStdString();
        const UserRecord after = office.record(VictimRecord);
        ASSERT_EQ(after.readCount, after.writeCount % WrapFlag);
        const bool stored = shown.mid(before).contains(inFlight);
        storedUnreported += stored;
        halfWritten += textWritten && !stored;
    }
    std::printf("%d kills: %d left a half-written message (never shown), %d a stored one not yet "
                "reported sent, %d sends reported\n",
                Kills, halfWritten, storedUnreported, int(reported.size()));

    ASSERT_FALSE(shown.contains(-1)) << "a fetch showed a damaged text";
    for (qsizetype i = 1; i < shown.size(); ++i)
        ASSERT_LT(shown[i - 1], shown[i]) << "shown twice or out of order";
    // Everything reported sent was shown; beyond that at most the send in flight at each kill.
    for (int seq : reported)
        EXPECT_TRUE(shown.contains(seq)) << seq;
    EXPECT_LE(shown.size() - reported.size(), Kills);

    // A sender that is not killed still gets everything through.
    Child last([&](int out) {
        office.state.Users.UserListFile.Close();
        office.state.Users.OwnUserTemplate.name =
            FixedField(QStringLiteral("SENDER"), UserNameWidth);
        LoadKnownUsers(office.state.Users, office.state.Settings).value_or(-1);
        WriteAll(out, "R");
        for (int16_t k = 1; k <= office.state.Users.KnownUserCount; ++k) {
            if (office.state.Users.KnownUsers[k].recordNumber == VictimRecord)
                return AsShown(SendToUser(office.state, k,
                                          RecordFor(QStringLiteral("Victim"), nextSeq)))
                               == Sent::Ok
                           ? 0
                           : 3;
        }
        return 4;
    });
    ASSERT_TRUE(last.waitReady());
    ASSERT_EQ(last.wait(), 0);
    EXPECT_EQ(FetchAsVictim(office), QList<int>{nextSeq});
}

namespace {

// The running viewers' notes as crash seq numbers, in order.
QList<int> ShownSeqs(const RecordingViewers& viewers)
{
    QList<int> seqs;
    for (const QString& record : viewers.shownByRunning())
        seqs << CrashSeq(record);
    std::sort(seqs.begin(), seqs.end());
    return seqs;
}

struct ReceiverKill {
    const char* name;
    const char* clientStep;  // the receiver's client dies here
    const char* viewerStep;  // the viewer of the message in hand is killed here
};

}  // namespace

// A receiver whose client (or the viewer of the message in hand) dies at each step of the second
// pass of a fetch of four, through the client's own fetch, journal and viewers: nothing stays
// locked, nobody else's files change, and after the next start every message is shown in
// exactly one note, none twice, none lost.
TEST(Crash, ReceiversKilledAtEachStepOfAFetchShowEveryMessageExactlyOnce)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const ReceiverKill kills[] = {
        {"nothing cut short", "", ""},
        {"client before the journal write", "journal-before@2", ""},
        {"client after the journal write", "journal-after@2", ""},
        {"client after the hand-off", "deliver-after@2", ""},
        {"client before the read count write-back", "writeback-before@2", ""},
        {"client after the read count write-back", "writeback-after@2", ""},
        {"viewer before its poke", "", "journal-after@2"},
        {"viewer after its poke", "", "deliver-after@2"},
        {"both", "writeback-before@2", "writeback-before@2"},
    };
    const QList<int> all{1, 2, 3, 4};
    for (const ReceiverKill& k : kills) {
        SCOPED_TRACE(k.name);
        CrashOffice office;
        RecordingViewers viewers(office.env, VictimProgramDir, false);
        office.become(QStringLiteral("Sender"));
        const int16_t victim = office.indexOf(VictimRecord);
        for (int seq : all)
            ASSERT_EQ(
                AsShown(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq))),
                Sent::Ok);
        const auto others = office.othersThan(VictimRecord);

        RunVictim(office, QLatin1String(k.clientStep), QLatin1String(k.viewerStep), {});
        EXPECT_EQ(office.heldLocks(), QStringList());
        EXPECT_EQ(office.othersThan(VictimRecord), others);
        EXPECT_EQ(office.damage(VictimRecord), QString());

        // The receiver's next start: its notes again, then a fetch.
        RunVictim(office, {}, {}, QStringLiteral("start"));
        EXPECT_EQ(ShownSeqs(viewers), all);
        EXPECT_EQ(Journal::Scan().entries.size(), all.size());
        const UserRecord after = office.record(VictimRecord);
        EXPECT_EQ(after.readCount, after.writeCount % WrapFlag);
        // A third start shows nothing more.
        EXPECT_EQ(RunVictim(office, {}, {}, QStringLiteral("start")), QList<int>());
        EXPECT_EQ(viewers.shownByRunning().size(), all.size());
        viewers.endAll();
    }
}

// The receiver's side of the test above, started by it.
TEST(CrashChildProcess, Run)
{
    const char* spec = std::getenv("CRASH_TEST_CHILD");
    if (!spec)
        GTEST_SKIP() << "runs only as the receiver of a crash test";
    const QStringList steps = QString::fromLocal8Bit(spec).split(QLatin1Char(';'));
    const QString clientStep = steps.value(0), viewerStep = steps.value(1), mode = steps.value(2);
    EnsureApplication();
    auto ui = std::make_shared<RecordingUi>();  // a box is kept and printed, not waited on
    SeamChange uiSeam(&Seams::ui, ui);
    auto sayBoxes = [&ui] {
        for (const auto& box : ui->boxes)
            std::printf("box %s\n", box.text.toUtf8().constData());
    };
    ClientState state;
    state.Settings.ServerDir = Office;
    state.Settings.ProgramDir = QStringLiteral("C:\\VANTAMSG\\");
    state.Settings.MaxRetries = DefaultMaxRetries;
    state.Users.OwnUserTemplate.name = FixedField(QStringLiteral("VICTIM"), UserNameWidth);
    if (LoadKnownUsers(state.Users, state.Settings).value_or(-1) < 0)
        std::_Exit(2);
    auto at = [](const QString& point, const char* step, QHash<QString, int>& seen) {
        const QString name = point.section(QLatin1Char('@'), 0, 0);
        return name == QLatin1String(step)
               && ++seen[name] == point.section(QLatin1Char('@'), 1).toInt();
    };
    QHash<QString, int> viewerSeen, clientSeen;
    SeamChange fetchSteps(&Seams::step, [&](const char* step) {
        if (!viewerStep.isEmpty() && at(viewerStep, step, viewerSeen)) {
            const QList<NoteEntry> entries = Journal::Scan().entries;
            if (!entries.isEmpty())
                RecordingViewers::Kill(entries.last().viewer);
        }
        if (!clientStep.isEmpty() && at(clientStep, step, clientSeen)) {
            sayBoxes();
            std::printf("at %s\n", step);
            std::fflush(nullptr);
            std::_Exit(9);
        }
    });
    if (mode == QLatin1String("start"))
        ReopenJournalNotes(state, Journal::Scan(), OpenErrorBox);
    FetchToJournal(state, OpenErrorBox);
    if (mode == QLatin1String("close")) {
        // The person closes each note: its viewer takes its entry out and ends.
        for (const NoteEntry& e : Journal::Scan().entries) {
            DdeLink link;
            link.LinkTopic = QStringLiteral("Lumeta|") + ViewerContract::OwnTopic(e.viewer);
            link.LinkItem = QStringLiteral("close");
            try {
                link.SetLinkMode(1);
                link.LinkPoke(QStringLiteral("1"));
            } catch (const RunError&) {
                // It may end before its answer is out; the journal shows what it did.
            }
        }
        if (!WaitUntil([] { return Journal::Count() == 0; }))
            std::printf("box notes still open\n");
    }
    sayBoxes();
    std::printf("done\n");
    std::fflush(nullptr);
    std::_Exit(0);
}

// A full disk in the middle of writing the text: RLIMIT_FSIZE stops the write part of the way
// (SIGXFSZ ignored, so the write fails with EFBIG).
TEST(Crash, MessageFileWriteFailingHalfWayIsReportedAndChangesNothing)
{
    struct Case {
        const char* name;
        int earlier;  // messages in the victim's file before
        int allowed;  // bytes the file may grow by
    };
    const Case cases[] = {
        {"fresh file, nothing may be written", 0, 0},
        {"fresh file, the text stops after 10 bytes", 0, 410},  // the first text starts at 401
        {"third message stops half-way", 2, 20},
        {"third message, not one byte", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashOffice office;
        office.become(QStringLiteral("Sender"));
        const int16_t victim = office.indexOf(VictimRecord);
        for (int i = 1; i <= c.earlier; ++i)
            ASSERT_EQ(
                AsShown(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), i))),
                Sent::Ok);
        const QByteArray listBefore = CrashOffice::bytes(office.listHost());
        const QByteArray fileBefore = CrashOffice::bytes(office.fileHost(VictimRecord));
        const qint64 limit = c.earlier == 0 ? c.allowed : fileBefore.size() + c.allowed;

        Child sender([&](int out) {
            struct rlimit lim {
                rlim_t(limit), rlim_t(limit)
            };
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0)
                return 2;
            WriteAll(out, "R");
            const Sent result =
                AsShown(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), 500)));
            const auto& boxes = static_cast<RecordingUi&>(UserInterface()).boxes;
            WriteAll(out, QByteArray::number(int(result)) + '\n'
                              + (boxes.isEmpty() ? QByteArray() : boxes[0].text.toUtf8()));
            return 0;
        });
        ASSERT_TRUE(sender.waitReady());
        ASSERT_EQ(sender.wait(), 0);
        const QByteArray out = sender.output();

        EXPECT_EQ(out.left(out.indexOf('\n')).toInt(), int(Sent::Failed));
        EXPECT_TRUE(out.contains("\nError occcurred while trying to send message.\r"))
            << out.toStdString();
        EXPECT_EQ(CrashOffice::bytes(office.listHost()), listBefore);
        const QByteArray fileAfter = CrashOffice::bytes(office.fileHost(VictimRecord));
        EXPECT_EQ(IndexPart(fileAfter), IndexPart(fileBefore));
        EXPECT_LE(fileAfter.size(), qMax<qint64>(limit, fileBefore.size()));
        EXPECT_EQ(office.heldLocks(), QStringList());
        EXPECT_EQ(office.damage(VictimRecord), QString());

        // Without the limit the same message goes through and the victim gets it, whole.
        ASSERT_EQ(
            AsShown(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), 500))),
            Sent::Ok);
        const QList<int> shown = FetchAsVictim(office);
        QList<int> expected;
        for (int i = 1; i <= c.earlier; ++i)
            expected << i;
        expected << 500;
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
    }
}

// Each point a sender can die at between its first write to the message file and the write of
// the receiver's record, left behind on purpose: the next send and the receiver's fetch are
// whole, and the half-done message is never shown (it was never reported sent).
TEST(Crash, WhateverADeadSenderLeftHalfDoneTheNextSendAndFetchAreWhole)
{
    enum Stage { TextOnly, TextAndEntry, WholeSlot };
    struct Case {
        const char* name;
        bool early;  // the message starts the file again at slot 1
        Stage stage;
    };
    const Case cases[] = {
        {"text written, index not", false, TextOnly},
        {"text and index written, count not", false, WholeSlot},
        {"early start at slot 1: text written", true, TextOnly},
        {"early start at slot 1: text and entry 1, not the slots passed over", true, TextAndEntry},
        {"early start at slot 1: all of the file, count not", true, WholeSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrashOffice office;
        // Read messages fill the file to near its end for the early cases; two stay unread.
        ASSERT_NO_FATAL_FAILURE(ShapeVictimFile(office, c.early ? 19 : 3, c.early ? 400 : 50, 2));
        const int16_t victim = office.indexOf(VictimRecord);

        const UserRecord rec = office.record(VictimRecord);
        const QByteArray halfDone = ToStored(RecordFor(QStringLiteral("Victim"), 666, 300));
        const QByteArray file = CrashOffice::bytes(office.fileHost(VictimRecord));
        const int slot = NextWriteCount(rec.writeCount) % WrapFlag;
        const int behind =
            file.mid((slot - 2) * IndexEntrySize + PositionDigits, PositionDigits).toInt();
        ASSERT_EQ(behind + halfDone.size() > LastPosition, c.early);
        const int start = c.early ? DataStart : behind;
        if (c.stage == WholeSlot) {
            int16_t count = NextWriteCount(rec.writeCount);
            ASSERT_TRUE(WriteMessageSlot(office.state.Settings.ServerDir, count,
                                         rec.trimmedMessageFile(), FromStored(halfDone),
                                         ReceiverCounts{rec.writeCount, rec.readCount})
                            .ok());
        } else {
            QFile f(office.fileHost(VictimRecord));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(start - 1);
            f.write(halfDone);
            if (c.stage == TextAndEntry) {
                f.seek(0);
                f.write(QByteArray::number(start).rightJustified(4, '0')
                        + QByteArray::number(start + halfDone.size()).rightJustified(4, '0'));
            }
        }
        ASSERT_EQ(office.record(VictimRecord).writeCount, rec.writeCount);
        ASSERT_EQ(office.damage(VictimRecord), QString());

        ASSERT_EQ(AsShown(SendToUser(office.state, victim,
                                     RecordFor(QStringLiteral("Victim"), 103, 300))),
                  Sent::Ok)
            << office.env.ui()->boxes.value(0).text.toStdString();
        EXPECT_EQ(FetchAsVictim(office), (QList<int>{101, 102, 103}));
        EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
        EXPECT_EQ(office.damage(VictimRecord), QString());
    }
}
