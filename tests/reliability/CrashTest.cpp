// Workstations that die in the middle of a send or a fetch, and a message file write that fails
// half-way: no record stays locked, nobody else's files change, the victim's record and message
// file stay readable, and the next send and fetch work.
//
// Each victim is a child forked from the test that runs the client's real SendToUser or
// FetchMessagesWith and is killed with SIGKILL: at a chosen file change it reports, or after a
// random number of microseconds.
#include "ForkedOffice.h"

#include "platform/HostFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;

namespace {

constexpr int InFlight = 666;  // the message the killed sender was sending

// Shapes the victim's file as the sender: `read` messages of `readFiller` letters that the
// victim has fetched, then the unread messages 101, 102, ... of 100 letters. The office is then
// the sender's.
void ShapeVictimFile(CrashOffice& office, int read, int readFiller, int unread)
{
    office.become(QStringLiteral("Sender"));
    const int16_t victim = office.indexOf(VictimRecord);
    for (int seq = 1; seq <= read; ++seq)
        ASSERT_EQ(
            SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq, readFiller)),
            SendOk);
    office.become(QStringLiteral("Victim"));
    FetchMessagesWith(office.state, [](const QString&) { return true; });
    office.become(QStringLiteral("Sender"));
    for (int seq = 101; seq <= 100 + unread; ++seq)
        ASSERT_EQ(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq, 100)),
                  SendOk);
}

// What the victim's fetch hands off, as crash seq numbers.
QList<int> FetchAsVictim(CrashOffice& office)
{
    office.become(QStringLiteral("Victim"));
    QList<int> shown;
    FetchMessagesWith(office.state, [&](const QString& record) {
        shown << CrashSeq(record);
        return true;
    });
    return shown;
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
    office.state.users.UserListFile.Close();
    office.state.users.OwnUserTemplate.name = FixedField(QStringLiteral("SENDER"), UserNameWidth);
    if (LoadKnownUsers(office.state.users, office.state.settings) < 0)
        return 2;
    StepReport = out;
    StepsToGo = stopAt;
    BeforeFileChangeForTests = ReportStep;
    WriteAll(out, "R");
    const int result = SendToUser(office.state, office.indexOf(VictimRecord),
                                  RecordFor(QStringLiteral("Victim"), InFlight, filler));
    BeforeFileChangeForTests = nullptr;
    WriteAll(out, result == SendOk ? "sent\n" : "failed\n");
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
            ASSERT_EQ(SendToUser(office.state, office.indexOf(VictimRecord),
                                 RecordFor(QStringLiteral("Victim"), 667)),
                      SendOk)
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
            office.state.users.UserListFile.Close();
            office.state.users.OwnUserTemplate.name =
                FixedField(QStringLiteral("SENDER"), UserNameWidth);
            if (LoadKnownUsers(office.state.users, office.state.settings) < 0)
                return 2;
            int16_t victim = -1;
            for (int16_t k = 1; k <= office.state.users.KnownUserCount; ++k) {
                if (office.state.users.KnownUsers[k].recordNumber == VictimRecord)
                    victim = k;
            }
            WriteAll(out, "R");
            for (int seq = first;; ++seq) {
                // The victim fetches only between two senders: this one stops well before the
                // overwrite rule could come into it, and waits for its end.
                QByteArray b;
                office.state.users.UserListFile.Get(VictimRecord, b);
                if (UnreadCount(UserRecord::fromBytes(b)) >= 25)
                    ::pause();
                const int result =
                    SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), seq));
                if (result != SendOk) {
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
        FetchMessagesWith(office.state, [&](const QString& record) {
            shown << CrashSeq(record);
            return true;
        });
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
        office.state.users.UserListFile.Close();
        office.state.users.OwnUserTemplate.name =
            FixedField(QStringLiteral("SENDER"), UserNameWidth);
        LoadKnownUsers(office.state.users, office.state.settings);
        WriteAll(out, "R");
        for (int16_t k = 1; k <= office.state.users.KnownUserCount; ++k) {
            if (office.state.users.KnownUsers[k].recordNumber == VictimRecord)
                return SendToUser(office.state, k, RecordFor(QStringLiteral("Victim"), nextSeq))
                               == SendOk
                           ? 0
                           : 3;
        }
        return 4;
    });
    ASSERT_TRUE(last.waitReady());
    ASSERT_EQ(last.wait(), 0);
    QList<int> finalShown;
    FetchMessagesWith(office.state, [&](const QString& record) {
        finalShown << CrashSeq(record);
        return true;
    });
    EXPECT_EQ(finalShown, QList<int>{nextSeq});
}

TEST(Crash, ReceiversKilledInsideFetchMessagesShowEveryMessageAtLeastOnce)
{
    CrashOffice office;
    office.become(QStringLiteral("Sender"));
    const int16_t victim = office.indexOf(VictimRecord);
    const auto others = office.othersThan(VictimRecord);
    const QString log = QDir(office.env.scratch()).filePath(QStringLiteral("handoffs"));
    std::mt19937 random(23);
    constexpr int Kills = 80;
    constexpr int PerRound = 6;

    int seq = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        // Kept well below a full file, so the overwrite rule never comes into it.
        for (int i = 0; i < PerRound && UnreadCount(office.record(VictimRecord)) < 20; ++i)
            ASSERT_EQ(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), ++seq)),
                      SendOk)
                << office.env.ui()->boxes.value(0).text.toStdString();

        Child receiver([&log, &office](int out) {
            office.state.users.UserListFile.Close();
            office.state.users.OwnUserTemplate.name =
                FixedField(QStringLiteral("VICTIM"), UserNameWidth);
            if (LoadKnownUsers(office.state.users, office.state.settings) < 0)
                return 2;
            const int fd =
                ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CREAT, 0644);
            WriteAll(out, "R");
            for (;;) {
                FetchMessagesWith(office.state, [fd](const QString& record) {
                    // One write per hand-off, so a kill never leaves half a line.
                    WriteAll(fd, QByteArray::number(CrashSeq(record)) + '\n');
                    Pause(50);  // the viewer's start
                    return true;
                });
                Pause(20);
            }
        });
        ASSERT_TRUE(receiver.ok());
        ASSERT_TRUE(receiver.waitReady());
        Pause(int(random() % 2500));
        receiver.kill();

        ASSERT_EQ(office.heldLocks(), QStringList());
        ASSERT_EQ(office.othersThan(VictimRecord), others);
        ASSERT_EQ(office.damage(VictimRecord), QString());
    }
    ASSERT_TRUE(office.env.ui()->boxes.isEmpty());

    // The victim's next fetch takes out what is left.
    office.become(QStringLiteral("Victim"));
    QList<int> shown = Numbers(CrashOffice::bytes(log));
    FetchMessagesWith(office.state, [&](const QString& record) {
        shown << CrashSeq(record);
        return true;
    });
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());

    // At least once, in order: a message is shown again only when the receiver died between
    // handing it off and writing back its read count.
    ASSERT_FALSE(shown.contains(-1));
    QList<int> firstTimes;
    int again = 0;
    for (int s : shown) {
        if (!firstTimes.isEmpty() && s <= firstTimes.last()) {
            EXPECT_EQ(s, firstTimes.last()) << "an older message came back";
            ++again;
        } else {
            firstTimes << s;
        }
    }
    QList<int> all;
    for (int s = 1; s <= seq; ++s)
        all << s;
    EXPECT_EQ(firstTimes, all);
    EXPECT_LE(again, Kills);
    std::printf("%d kills: %d messages shown again after the receiver died between the hand-off "
                "and writing back its read count\n",
                Kills, again);
    const UserRecord after = office.record(VictimRecord);
    EXPECT_EQ(after.readCount, after.writeCount % WrapFlag);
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
            ASSERT_EQ(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), i)),
                      SendOk);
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
            const int result =
                SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), 500));
            const auto& boxes = static_cast<RecordingUi&>(UserInterface()).boxes;
            WriteAll(out, QByteArray::number(result) + '\n'
                              + (boxes.isEmpty() ? QByteArray() : boxes[0].text.toUtf8()));
            return 0;
        });
        ASSERT_TRUE(sender.waitReady());
        ASSERT_EQ(sender.wait(), 0);
        const QByteArray out = sender.output();

        EXPECT_EQ(out.left(out.indexOf('\n')).toInt(), SendFailed);
        EXPECT_TRUE(out.contains("\nError occcurred while trying to send message.\r"))
            << out.toStdString();
        EXPECT_EQ(CrashOffice::bytes(office.listHost()), listBefore);
        const QByteArray fileAfter = CrashOffice::bytes(office.fileHost(VictimRecord));
        EXPECT_EQ(IndexPart(fileAfter), IndexPart(fileBefore));
        EXPECT_LE(fileAfter.size(), qMax<qint64>(limit, fileBefore.size()));
        EXPECT_EQ(office.heldLocks(), QStringList());
        EXPECT_EQ(office.damage(VictimRecord), QString());

        // Without the limit the same message goes through and the victim gets it, whole.
        ASSERT_EQ(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), 500)),
                  SendOk);
        office.become(QStringLiteral("Victim"));
        QList<int> shown;
        FetchMessagesWith(office.state, [&](const QString& record) {
            shown << CrashSeq(record);
            return true;
        });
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
            ASSERT_TRUE(WriteMessageSlot(office.state.settings.ServerDir, count,
                                         rec.trimmedMessageFile(), FromStored(halfDone),
                                         ReceiverCounts{rec.writeCount, rec.readCount}));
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

        ASSERT_EQ(SendToUser(office.state, victim, RecordFor(QStringLiteral("Victim"), 103, 300)),
                  SendOk)
            << office.env.ui()->boxes.value(0).text.toStdString();
        EXPECT_EQ(FetchAsVictim(office), (QList<int>{101, 102, 103}));
        EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
        EXPECT_EQ(office.damage(VictimRecord), QString());
    }
}
