// Fetching the own user's messages from real files, with the hand-off recorded.
#include "LockHolder.h"
#include "receiving_fixture.h"

#include "platform/Ui.h"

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

// ASSERT_EQ returns from this helper only: after a refused delivery the remaining ones are
// skipped, but the calling test goes on with the failure recorded.
void Deliver(StoreOffice& office, int first, int last)
{
    for (int i = first; i <= last; ++i)
        ASSERT_EQ(office.deliver(Own, QStringLiteral("m%1").arg(i)), SendOk);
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

}  // namespace

TEST(ReceivingFetch, ThreePendingMessagesAreShownOldestFirstAndTakenOut)
{
    StoreOffice office;
    // Holds the field separator and a line break, so the comparison below also proves that a text
    // comes through the file unchanged.
    const QString withBreaks =
        QStringLiteral("tele@@SMITH@@Brown@@@@@@19-12-2026@@9:05@@@@Line 1\r\nLine 2@@");
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m1")), SendOk);
    ASSERT_EQ(office.deliver(Own, withBreaks), SendOk);
    ASSERT_EQ(office.deliver(Own, QStringLiteral("m3")), SendOk);

    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());

    EXPECT_EQ(handoff.shown, (QStringList{"m1", withBreaks, "m3"}));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 3);
    EXPECT_EQ(rec.writeCount, 3);
    EXPECT_TRUE(OwnRecordFree());
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());

    // Nothing is offered twice.
    FetchMessagesWith(office.state, handoff.fn());
    // The hand-off keeps its list between fetches, so an unchanged size means the second fetch
    // offered nothing: read count 3 had already met write count 3.
    EXPECT_EQ(handoff.shown.size(), 3);
}

TEST(ReceivingFetch, ReaderFollowsTheWriterAcrossTheWrap)
{
    StoreOffice office;
    // Slots 1 to 50 with 49 read, then 1 to 3 again: write count 1003. Texts of one length, so
    // each takes the place of a read one and runs into no other.
    for (const QString& text : SameLength(1, 50))
        ASSERT_EQ(office.deliver(Own, text), SendOk);
    // Marks slots 1 to 49 as read without fetching them. Only slot 50 still waits, and the writer
    // may use the others again.
    office.setCounts(Own, 50, 49);
    for (const QString& text : SameLength(51, 53))
        ASSERT_EQ(office.deliver(Own, text), SendOk);
    ASSERT_EQ(office.record(Own).writeCount, 1003);

    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());

    // The reader takes slot 50 first, then goes on at slot 1, so the order of sending survives the
    // wrap.
    EXPECT_EQ(handoff.shown, (QStringList{"m50", "m51", "m52", "m53"}));
    const UserRecord rec = office.record(Own);
    // Once the reader has wrapped too, the 1000 that marks the writer's extra round is taken off:
    // 1003 becomes 3, equal to the read count.
    EXPECT_EQ(rec.readCount, 3);
    EXPECT_EQ(rec.writeCount, 3);
}

TEST(ReceivingFetch, FiftyOneWritesWithoutAFetchRefuseTheLast)
{
    StoreOffice office;
    for (const QString& text : SameLength(1, 50))
        ASSERT_EQ(office.deliver(Own, text), SendOk);
    // All 50 slots are unread, so the next text would have to take slot 1 from "m01". It is as
    // long as the others, which leaves the slots and not the size as the reason for the refusal.
    EXPECT_EQ(office.deliver(Own, QStringLiteral("m51")), SendFailed);
    ASSERT_FALSE(office.env.ui()->boxes.isEmpty());
    EXPECT_TRUE(office.env.ui()->boxes.last().text.contains(
        QStringLiteral("full until the waiting messages are read")))
        << office.env.ui()->boxes.last().text.toStdString();
    office.env.ui()->clear();
    // A refused delivery must not move the writer; a count of 1001 here would make the reader
    // expect a text that was never stored.
    EXPECT_EQ(office.record(Own).writeCount, 50);

    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());
    EXPECT_EQ(handoff.shown, SameLength(1, 50)) << "each once, none lost";
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 50);
    EXPECT_EQ(rec.writeCount, 50);
}

TEST(ReceivingFetch, FailingHandoffLeavesTheMessageUnreadAndEndsTheFetch)
{
    StoreOffice office;
    Deliver(office, 1, 2);

    RecordedHandoff handoff;
    handoff.answer = false;
    FetchMessagesWith(office.state, handoff.fn());

    // The text is recorded before the answer is given, so "m1" appears although it was refused.
    // "m2" is not offered, since showing it first would break the order.
    EXPECT_EQ(handoff.shown, QStringList{"m1"});
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 0);
    EXPECT_EQ(rec.writeCount, 2);
    EXPECT_TRUE(OwnRecordFree());

    // Tried again at the next fetch.
    handoff.answer = true;
    FetchMessagesWith(office.state, handoff.fn());
    // The first "m1" is the refused attempt; the second fetch starts at the same message because
    // the read count had stayed 0.
    EXPECT_EQ(handoff.shown, (QStringList{"m1", "m1", "m2"}));
}

TEST(ReceivingFetch, UnreadableMessageFileReportsAndLeavesTheMessageUnread)
{
    StoreOffice office;
    Deliver(office, 1, 1);
    // The record still counts one waiting message, but its file is gone.
    Kill(OfficeDir + QStringLiteral("Message\\SMIT0001.LMI"));

    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());

    EXPECT_TRUE(handoff.shown.isEmpty());
    ASSERT_EQ(office.env.ui()->boxes.size(), 1);
    EXPECT_TRUE(office.env.ui()->boxes[0].text.startsWith("Error while reading message.\r"));
    EXPECT_EQ(office.env.ui()->boxes[0].title, "Message Error");
    EXPECT_EQ(office.record(Own).readCount, 0);
    EXPECT_TRUE(OwnRecordFree());
}

TEST(ReceivingFetch, SlotsPassedOverByAnEarlyWrapAreTakenOutWithoutAViewer)
{
    StoreOffice office;
    const QString long2 = QStringLiteral("2") + QString(6000, QLatin1Char('x'));
    const QString long3 = QStringLiteral("3") + QString(6000, QLatin1Char('y'));
    Deliver(office, 1, 1);
    ASSERT_EQ(office.deliver(Own, long2), SendOk);
    // Reading both texts first matters: long3 has to start again at the front of the file, which
    // is refused while long2 is unread.
    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());

    // The third text no longer fits behind the second: it starts again at slot 1 and slots 3
    // to 50 are left empty.
    ASSERT_EQ(office.deliver(Own, long3), SendOk);
    // 1000 for the new round plus slot 1, although the first round ended at slot 2.
    ASSERT_EQ(office.record(Own).writeCount, 1001);

    FetchMessagesWith(office.state, handoff.fn());

    // On its way from slot 2 to slot 1 the reader passes 48 empty slots; none of them may reach
    // the hand-off as an empty text.
    EXPECT_EQ(handoff.shown, (QStringList{"m1", long2, long3}));
    const UserRecord rec = office.record(Own);
    EXPECT_EQ(rec.readCount, 1);
    EXPECT_EQ(rec.writeCount, 1);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}

// A long text that would start the file again at 401 while texts there are unread is refused
// (the sender is told), and goes through once the receiver has fetched.
TEST(ReceivingFetch, EarlyWrapNeverOverwritesUnreadMessages)
{
    StoreOffice office;
    const QString long2 = QStringLiteral("2") + QString(6000, QLatin1Char('x'));
    const QString long3 = QStringLiteral("3") + QString(6000, QLatin1Char('y'));
    Deliver(office, 1, 1);
    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());
    ASSERT_EQ(office.deliver(Own, long2), SendOk);
    // Slot 1 is free because "m1" was read, but 6001 characters from the start of the data would
    // run over long2, which lies right behind "m1".
    EXPECT_EQ(office.deliver(Own, long3), SendFailed);  // long2 still unread
    ASSERT_FALSE(office.env.ui()->boxes.isEmpty());
    EXPECT_TRUE(office.env.ui()->boxes.last().text.contains(QStringLiteral("Please try later")))
        << office.env.ui()->boxes.last().text.toStdString();
    office.env.ui()->clear();

    FetchMessagesWith(office.state, handoff.fn());
    EXPECT_EQ(handoff.shown, (QStringList{"m1", long2}));
    ASSERT_EQ(office.deliver(Own, long3), SendOk);
    FetchMessagesWith(office.state, handoff.fn());
    EXPECT_EQ(handoff.shown, (QStringList{"m1", long2, long3}));
}

TEST(ReceivingFetch, DamagedCountsEndTheFetchAndStayAsTheyAre)
{
    struct Case {
        int16_t write, read;
    };
    // Read count above the write count; a write count past slot 50 without the wrap flag (the
    // reader would go round the file for ever); a flag the writer never sets; a negative read.
    const Case cases[] = {{5, 10}, {60, 49}, {2003, 1}, {1003, -1}, {1060, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << c.write << " R " << c.read);
        StoreOffice office;
        // Fills every slot with a readable text, so a fetch that trusted the damaged counts would
        // show something and fail the test.
        Deliver(office, 1, 50);
        office.setCounts(Own, c.write, c.read);

        RecordedHandoff handoff;
        FetchMessagesWith(office.state, handoff.fn());

        EXPECT_TRUE(handoff.shown.isEmpty());
        const UserRecord rec = office.record(Own);
        EXPECT_EQ(rec.writeCount, c.write);
        EXPECT_EQ(rec.readCount, c.read);
        EXPECT_TRUE(OwnRecordFree());
    }
}

TEST(ReceivingFetch, OwnRecordHeldByAnotherProcessPastTheRetriesGivesUpSilently)
{
    StoreOffice office;
    Deliver(office, 1, 1);
    office.state.settings.MaxRetries = 3;
    // Any value but 0 would do; it makes the reset checked below visible.
    office.state.MinutesSincePoll = 2;

    LockHolder holder([] {
        // Static, so the file stays open and the record locked after the function returns, until
        // the holder is released.
        static platform::RandomFile held;
        held.Open(OfficeDir + QStringLiteral("LUMETA.LMF"), UserRecordSize);
        held.Lock(Own);
    });
    ASSERT_TRUE(holder.ok());

    RecordedHandoff handoff;
    FetchMessagesWith(office.state, handoff.fn());
    EXPECT_TRUE(handoff.shown.isEmpty());
    // A fetch that gives up on the lock starts the waiting time for the next poll afresh.
    EXPECT_EQ(office.state.MinutesSincePoll, 0);
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());

    holder.release();

    FetchMessagesWith(office.state, handoff.fn());
    EXPECT_EQ(handoff.shown, QStringList{"m1"});
}

TEST(ReceivingFetch, DeliveryRacingTheFetchFromAnotherProcessLosesAndDoublesNothing)
{
    StoreOffice office;
    // Three times the 50 slots, so the writer has to go round the file while the reader is at
    // work.
    constexpr int Count = 150;
    auto sender =
        StartChild(QStringLiteral("sender"), {QString::number(Count), QString::number(Own)});
    ASSERT_TRUE(sender->waitForStarted(10000));

    RecordedHandoff handoff;
    QElapsedTimer running;
    running.start();
    for (;;) {
        // Read before the fetch: once it is true, no further delivery can come, and the fetch
        // below sees everything that was sent.
        const bool senderDone = sender->state() == QProcess::NotRunning;
        FetchMessagesWith(office.state, handoff.fn());
        // Both are needed, as no unread messages may just mean that the reader is faster than a
        // sender still at work.
        if (senderDone && office.unread(Own) == 0)
            break;
        ASSERT_LT(running.elapsed(), 120000) << "shown so far: " << handoff.shown.size();
        // Gives the sender up to 5 ms and lets QProcess notice its end; without an event loop,
        // state() would not change otherwise.
        sender->waitForFinished(5);
    }
    EXPECT_EQ(sender->exitCode(), 0);
    // Comparing whole lists catches a lost, doubled or misplaced message alike.
    EXPECT_EQ(handoff.shown, Numbered("m", 1, Count));
    EXPECT_TRUE(office.env.ui()->boxes.isEmpty());
}
