// Fetching the own user's messages from real files through the client's own fetch, journal
// and hand-off, to recording viewers that speak the viewer's protocol: each message is shown
// exactly once, in order.
#include "LockHolder.h"
#include "RecordingViewers.h"
#include "receiving_fixture.h"

#include "client/NoteDelivery.h"
#include "common/NoteJournal.h"
#include "platform/runtime/Ui.h"

#include <QDBusConnection>

using namespace platform;

namespace {

// Records count from 1, so record 1 starts at byte 0 of the user list; OwnRecordFree relies on
// that when it checks the range from offset 0.
constexpr int Own = 1;  // SMITH's record

// Both ends are included: Numbered("m", 1, 3) gives m1, m2, m3, and a last below first gives an
// empty list.
QStringList Numbered(const QString& prefix, int first, int last)
{
    QStringList l;
    for (int i = first; i <= last; ++i)
        l << prefix + QString::number(i);
    return l;
}

void Deliver(StoreOffice& office, int first, int last)
{
    for (int i = first; i <= last; ++i)
        ASSERT_EQ(office.deliver(Own, QStringLiteral("m%1").arg(i)), Sent::Ok);
}

// Texts of one length: "m01" ... "m51".
QStringList SameLength(int first, int last)
{
    QStringList l;
    // Padded to two digits, so 1 becomes "m01" and 51 "m51"; numbers from 100 on would be longer
    // and break the equal length.
    for (int i = first; i <= last; ++i)
        l << QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
}

// Asked after a fetch to prove that it let go of the own record, whichever way it ended: all
// shown, hand-off refused, file unreadable or counts damaged.
bool OwnRecordFree()
{
    return !IsRangeLockedByOther(OfficeDir + QStringLiteral("LUMETA.LMF"), 0, UserRecordSize);
}

// The office with the recording viewers in its program folder.
struct FetchOffice : StoreOffice {
    RecordingViewers viewers{env, state.Settings.ProgramDir};
    void fetch() { FetchToJournal(state, OpenErrorBox); }
};

}  // namespace

// The viewers are reached over the session bus.
class ReceivingFetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
    }
};

namespace {

}  // namespace

TEST_F(ReceivingFetch, ThreePendingMessagesAreShownOldestFirstAndTakenOut)
{
    FetchOffice office;
    const QString withBreaks =
        QStringLiteral("tele@@SMITH@@Brown@@@@@@19-12-2026@@9:05@@@@Line 1\r\nLine 2@@");
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m1")), Sent::Ok);
    ASSERT_EQ(office.deliver(Own, withBreaks), Sent::Ok);
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m3")), Sent::Ok);

    office.fetch();

    EXPECT_EQ(office.viewers.shown(), (QStringList{"m1", withBreaks, "m3"}));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 3);
    EXPECT_EQ(rec.writeCount, 3);
    EXPECT_TRUE(OwnRecordFree());
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());

    // Nothing is offered twice.
    office.fetch();
    EXPECT_EQ(office.viewers.shown().size(), 3);
}

TEST_F(ReceivingFetch, ReaderFollowsTheWriterAcrossTheWrap)
{
    FetchOffice office;
    // Slots 1 to 50 with 49 read, then 1 to 3 again: write count 1003. Texts of one length, so
    // each takes the place of a read one and runs into no other.
    for (const QString& text : SameLength(1, 50))
        ASSERT_EQ(office.deliver(Own, text), Sent::Ok);
    office.setCounts(Own, 50, 49);
    for (const QString& text : SameLength(51, 53))
        ASSERT_EQ(office.deliver(Own, text), Sent::Ok);
    ASSERT_EQ(office.record(Own).writeCount, 1003);

    office.fetch();

    EXPECT_EQ(office.viewers.shown(), (QStringList{"m50", "m51", "m52", "m53"}));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 3);
    EXPECT_EQ(rec.writeCount, 3);
}

TEST_F(ReceivingFetch, FiftyOneWritesWithoutAFetchRefuseTheLast)
{
    FetchOffice office;
    for (const QString& text : SameLength(1, 50))
        ASSERT_EQ(office.deliver(Own, text), Sent::Ok);
    EXPECT_EQ(office.deliver(Own, QStringLiteral("m51")), Sent::Failed);
    ASSERT_FALSE(office.env.ui()->boxes.isEmpty());
    EXPECT_TRUE(office.env.ui()->boxes.last().text.contains(
        QStringLiteral("full until the waiting messages are read")))
        << office.env.ui()->boxes.last().text.toStdString();
    office.env.ui()->clear();
    EXPECT_EQ(office.record(Own).writeCount, 50);

    office.fetch();
    EXPECT_EQ(office.viewers.shown(), SameLength(1, 50)) << "each once, none lost";
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 50);
    EXPECT_EQ(rec.writeCount, 50);
}

TEST_F(ReceivingFetch, ViewerThatCannotStartLeavesTheMessageUnreadAndEndsTheFetch)
{
    FetchOffice office;
    Deliver(office, 1, 2);

    office.viewers.endAtStart(true);
    office.fetch();

    EXPECT_TRUE(office.viewers.shown().isEmpty());
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_TRUE(office.env.ui()->boxes[0].text.startsWith("Error in DDE conversation\r"));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 0);
    EXPECT_EQ(rec.writeCount, 2);
    EXPECT_TRUE(OwnRecordFree());
    EXPECT_EQ(Journal::Count(), 0);

    // Tried again at the next fetch, each once.
    office.viewers.endAtStart(false);
    office.fetch();
    EXPECT_EQ(office.viewers.shown(), (QStringList{"m1", "m2"}));
    EXPECT_EQ(office.record(Own).readCount, 2);
}

// A message a sender stores after the fetch looked at the counts, before its pass locks the
// record, finds no viewer started for it: it is shown in the same fetch, by a viewer started
// then, and in its order.
TEST_F(ReceivingFetch, MessageStoredBetweenTheLookAndTheLockIsShownInTheSameFetch)
{
    struct Case {
        const char* name;
        int waiting;  // before the fetch
    };
    const Case cases[] = {{"none waiting at the look", 0}, {"one waiting at the look", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FetchOffice office;
        Deliver(office, 1, c.waiting);
        int passes = 0;
        SeamChange fetchSteps(&Seams::step, [&](const char* step) {
            if (QLatin1String(step) == QLatin1String("lock-before") && ++passes == 1) {
                ASSERT_EQ(office.deliver(Own, QStringLiteral("late")), Sent::Ok);
            }
        });
        office.fetch();

        EXPECT_EQ(office.viewers.shown(), Numbered("m", 1, c.waiting) + QStringList{"late"});
        EXPECT_TRUE(office.env.ui()->boxes.isEmpty())
            << office.env.ui()->boxes.value(0).text.toStdString();
        EXPECT_EQ(office.record(Own).readCount, c.waiting + 1);
        EXPECT_EQ(Journal::Scan().entries.size(), c.waiting + 1);
    }
}

TEST_F(ReceivingFetch, UnreadableMessageFileReportsAndLeavesTheMessageUnread)
{
    FetchOffice office;
    Deliver(office, 1, 1);
    Kill(OfficeDir + QStringLiteral("Message\\SMIT0001.LMI"));

    office.fetch();

    EXPECT_TRUE(office.viewers.shown().isEmpty());
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_TRUE(office.env.ui()->boxes[0].text.startsWith("Error while reading message.\r"));
    EXPECT_EQ(office.env.ui()->boxes[0].title, "Message Error");
    EXPECT_EQ(office.record(Own).readCount, 0);
    EXPECT_TRUE(OwnRecordFree());
}

TEST_F(ReceivingFetch, SlotsPassedOverByAnEarlyWrapAreTakenOutWithoutAViewer)
{
    FetchOffice office;
    const QString long2 = QStringLiteral("2") + QString(6000, QLatin1Char('x'));
    const QString long3 = QStringLiteral("3") + QString(6000, QLatin1Char('y'));
    Deliver(office, 1, 1);
    ASSERT_EQ(office.deliver(Own, long2), Sent::Ok);
    office.fetch();

    // The third text no longer fits behind the second: it starts again at slot 1 and slots 3
    // to 50 are left empty.
    ASSERT_EQ(office.deliver(Own, long3), Sent::Ok);
    ASSERT_EQ(office.record(Own).writeCount, 1001);

    office.fetch();

    EXPECT_EQ(office.viewers.shown(), (QStringList{"m1", long2, long3}));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 1);
    EXPECT_EQ(rec.writeCount, 1);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

// A long text that would start the file again at 401 while texts there are unread is refused
// (the sender is told), and goes through once the receiver has fetched.
TEST_F(ReceivingFetch, EarlyWrapNeverOverwritesUnreadMessages)
{
    FetchOffice office;
    const QString long2 = QStringLiteral("2") + QString(6000, QLatin1Char('x'));
    const QString long3 = QStringLiteral("3") + QString(6000, QLatin1Char('y'));
    Deliver(office, 1, 1);
    office.fetch();
    ASSERT_EQ(office.deliver(Own, long2), Sent::Ok);
    EXPECT_EQ(office.deliver(Own, long3), Sent::Failed);  // long2 still unread
    ASSERT_FALSE(office.env.ui()->boxes.isEmpty());
    EXPECT_TRUE(office.env.ui()->boxes.last().text.contains(QStringLiteral("Please try later")))
        << office.env.ui()->boxes.last().text.toStdString();
    office.env.ui()->clear();

    office.fetch();
    EXPECT_EQ(office.viewers.shown(), (QStringList{"m1", long2}));
    ASSERT_EQ(office.deliver(Own, long3), Sent::Ok);
    office.fetch();
    EXPECT_EQ(office.viewers.shown(), (QStringList{"m1", long2, long3}));
}

TEST_F(ReceivingFetch, DamagedCountsEndTheFetchAndStayAsTheyAre)
{
    struct Case {
        int16_t write, read;
    };
    // Read count above the write count; a write count past slot 50 without the wrap flag (the
    // reader would go round the file for ever); a flag the writer never sets; a negative read.
    const Case cases[] = {{5, 10}, {60, 49}, {2003, 1}, {1003, -1}, {1060, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << c.write << " R " << c.read);
        FetchOffice office;
        Deliver(office, 1, 50);
        office.setCounts(Own, c.write, c.read);

        office.fetch();

        EXPECT_TRUE(office.viewers.shown().isEmpty());
        const UserRecord rec = office.record(Own);
        EXPECT_EQ(rec.writeCount, c.write);
        EXPECT_EQ(rec.readCount, c.read);
        EXPECT_TRUE(OwnRecordFree());
    }
}

TEST_F(ReceivingFetch, OwnRecordHeldByAnotherProcessPastTheRetriesGivesUpSilently)
{
    FetchOffice office;
    Deliver(office, 1, 1);
    office.state.Settings.MaxRetries = 3;
    office.state.MinutesSincePoll = 2;

    LockHolder holder([] {
        static platform::RandomFile held;
        held.Open(OfficeDir + QStringLiteral("LUMETA.LMF"), UserRecordSize);
        held.Lock(Own);
    });
    ASSERT_TRUE(holder.ok());

    office.fetch();
    EXPECT_TRUE(office.viewers.shown().isEmpty());
    EXPECT_EQ(office.state.MinutesSincePoll, 0);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());

    holder.release();

    office.fetch();
    EXPECT_EQ(office.viewers.shown(), QStringList{"m1"});
}

TEST_F(ReceivingFetch, DeliveryRacingTheFetchFromAnotherProcessLosesAndDoublesNothing)
{
    FetchOffice office;
    constexpr int Count = 150;
    auto sender =
        StartChild(QStringLiteral("sender"), {QString::number(Count), QString::number(Own)});
    ASSERT_TRUE(sender->waitForStarted(10000));

    QElapsedTimer running;
    running.start();
    for (;;) {
        const bool senderDone = sender->state() == QProcess::NotRunning;
        office.fetch();
        if (senderDone && office.unread(Own) == 0)
            break;
        ASSERT_LT(running.elapsed(), 120000) << "shown so far: " << office.viewers.shown().size();
        sender->waitForFinished(5);
    }
    EXPECT_EQ(sender->exitCode(), 0);
    EXPECT_EQ(office.viewers.shown(), Numbered("m", 1, Count));
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}
