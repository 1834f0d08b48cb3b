// The timer tick, Get Messages and Poll New Users on the main window.
#include "RecordingViewers.h"
#include "receiving_fixture.h"

#include "client/posend.h"
#include "TestSeams.h"
#include "platform/runtime/Clock.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/ThreeD.h"

using namespace platform;

// Checks when the main window fetches messages and what a fetch leaves behind. A minute tick adds
// to a count in the client's state; once the count reaches CheckInterval a fetch runs and sets it
// back to 0, and a manual fetch restarts the same count. Messages go from the store through the
// window to RecordingViewers, whose list of shown texts the tests read. The last test covers the
// separate poll that adds new names to the receiver list.
TEST(ReceivingTick, FetchRunsWhenCheckIntervalMinutesHavePassed)
{
    struct Case {
        int16_t interval;
        QList<int> fetchTicks;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6}},  // missing or 0: every minute (the count is 1 at the first tick)
        {1, {1, 2, 3, 4, 5, 6}},
        {3, {3, 6}},
        {-5, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        ClientState state;
        state.Settings.CheckInterval = c.interval;
        QList<int> fetched;
        // With interval 3 the count is full at ticks 3 and 6; a fetch that did not restart it
        // would show as extra fetches at 4 and 5.
        for (int tick = 1; tick <= 6; ++tick)
            CountPollMinute(state, [&] { fetched << tick; });
        EXPECT_EQ(fetched, c.fetchTicks);
    }
}

TEST(ReceivingTick, TickShowsTheTimeAndFetchesThroughTheWindowsHandoff)
{
    EnsureApplication();
    StoreOffice office;
    posend w(office.state);
    auto* clock = w.findChild<SSPanel*>("clockpanel");
    ASSERT_NE(clock, nullptr);
    RecordingViewers handoff(office.env, office.state.Settings.ProgramDir);
    office.state.Settings.CheckInterval = 3;
    ASSERT_EQ(office.deliver(1, "m1"), Sent::Ok);

    SetTestClock(QDateTime(QDate(2026, 12, 19), QTime(9, 5)));
    w.MessTimerTick();
    EXPECT_EQ(clock->caption(), "9:05");
    w.MessTimerTick();
    // The message already waits in the store, so an empty list means the interval held it back.
    EXPECT_TRUE(handoff.shown().isEmpty());
    w.MessTimerTick();
    EXPECT_EQ(handoff.shown(), QStringList{"m1"});
    EXPECT_EQ(office.state.MinutesSincePoll, 0);
    EXPECT_EQ(office.state.ViewerCounter, 1);
}

TEST(ReceivingTick, GetMessagesFetchesAtOnceAndRestartsTheMinuteCount)
{
    EnsureApplication();
    StoreOffice office;
    posend w(office.state);
    RecordingViewers handoff(office.env, office.state.Settings.ProgramDir);
    office.state.Settings.CheckInterval = 3;
    // Two ticks bring the count to 2 of 3: without a restart by the manual fetch the very next
    // tick would fetch again.
    w.MessTimerTick();
    w.MessTimerTick();
    ASSERT_EQ(office.deliver(1, "m1"), Sent::Ok);
    ASSERT_EQ(office.deliver(1, "m2"), Sent::Ok);

    w.GetMessagesNow();
    EXPECT_EQ(handoff.shown(), (QStringList{"m1", "m2"}));
    EXPECT_EQ(office.state.MinutesSincePoll, 0);

    // The next automatic fetch comes CheckInterval minutes after the manual one.
    ASSERT_EQ(office.deliver(1, "m3"), Sent::Ok);
    w.MessTimerTick();
    w.MessTimerTick();
    EXPECT_EQ(handoff.shown().size(), 2);
    w.MessTimerTick();
    EXPECT_EQ(handoff.shown().size(), 3);
}

TEST(ReceivingTick, PollNewUsersAppendsToTheReceiverList)
{
    EnsureApplication();
    StoreOffice office;
    posend w(office.state);
    auto* list = w.findChild<ListBox*>("userlist");
    ASSERT_NE(list, nullptr);
    const int before = list->count();
    // NoUsers=3 covers User0 to User2; the User3 line lies past the count and must not add JONES a
    // second time.
    office.writeSharedList(
        "NoUsers=3\r\nUser0=SMITH,1\r\nUser1=BROWN,2\r\nUser2=JONES,3\r\nUser3=JONES,3\r\n");
    // Two keys count as listed already, so the poll adds User2 alone.
    office.state.ListedUserKeys = 2;

    w.PollNewUsers();
    ASSERT_EQ(list->count(), before + 1);
    EXPECT_EQ(list->text(before), FixedField("JONES", 25));
    EXPECT_EQ(office.state.ListedUserKeys, 3);
}
