// The timer tick, Get Messages and Poll New Users on the main window.
#include "receiving_fixture.h"

#include "client/posend.h"
#include "platform/Clock.h"
#include "platform/gui/ThreeD.h"

#include <QListWidget>

using namespace platform;

TEST(ReceivingTick, FetchRunsWhenCheckIntervalMinutesHavePassed)
{
    struct Case { int16_t interval; QList<int> fetchTicks; };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6}},   // missing or 0: every minute (the count is 1 at the first tick)
        {1, {1, 2, 3, 4, 5, 6}},
        {3, {3, 6}},
        {-5, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        CheckInterval = c.interval;
        MinutesSincePoll = 0;
        QList<int> fetched;
        for (int tick = 1; tick <= 6; ++tick)
            CountPollMinute([&] { fetched << tick; });
        EXPECT_EQ(fetched, c.fetchTicks);
    }
}

TEST(ReceivingTick, TickShowsTheTimeAndFetchesThroughTheWindowsHandoff)
{
    EnsureApplication();
    StoreOffice office;
    posend w;
    auto* clock = w.findChild<SSPanel*>("clockpanel");
    ASSERT_NE(clock, nullptr);
    RecordedHandoff handoff;
    SetViewerHandoffForTests(handoff.fn());
    CheckInterval = 3;
    ASSERT_TRUE(DeliverMessage(1, "m1"));

    SetClock(QDateTime(QDate(2026, 12, 19), QTime(9, 5)));
    MessTimerTick(w);
    EXPECT_EQ(clock->caption(), "9:05");
    MessTimerTick(w);
    EXPECT_TRUE(handoff.shown.isEmpty());
    MessTimerTick(w);
    EXPECT_EQ(handoff.shown, QStringList{"m1"});
    EXPECT_EQ(MinutesSincePoll, 0);
    EXPECT_EQ(ViewerCounter, 1);
}

TEST(ReceivingTick, GetMessagesFetchesAtOnceAndRestartsTheMinuteCount)
{
    EnsureApplication();
    StoreOffice office;
    posend w;
    RecordedHandoff handoff;
    SetViewerHandoffForTests(handoff.fn());
    CheckInterval = 3;
    MessTimerTick(w);
    MessTimerTick(w);
    ASSERT_TRUE(DeliverMessage(1, "m1"));
    ASSERT_TRUE(DeliverMessage(1, "m2"));

    GetMessagesNow(w);
    EXPECT_EQ(handoff.shown, (QStringList{"m1", "m2"}));
    EXPECT_EQ(MinutesSincePoll, 0);

    // The next automatic fetch comes CheckInterval minutes after the manual one.
    ASSERT_TRUE(DeliverMessage(1, "m3"));
    MessTimerTick(w);
    MessTimerTick(w);
    EXPECT_EQ(handoff.shown.size(), 2);
    MessTimerTick(w);
    EXPECT_EQ(handoff.shown.size(), 3);
}

TEST(ReceivingTick, PollNewUsersAppendsToTheReceiverList)
{
    EnsureApplication();
    StoreOffice office;
    posend w;
    auto* list = w.findChild<QListWidget*>("userlist");
    ASSERT_NE(list, nullptr);
    const int before = list->count();
    office.writeShared("NoUsers=3\r\nUser0=SMITH,1\r\nUser1=BROWN,2\r\nUser2=JONES,3\r\nUser3=JONES,3\r\n");
    ListedUserKeys = 2;

    PollNewUsers(w);
    ASSERT_EQ(list->count(), before + 1);
    EXPECT_EQ(list->item(before)->text(), FixedField("JONES", 25));
    EXPECT_EQ(ListedUserKeys, 3);
}
