// The note's alarm clock without a window: what a kept state runs on with, and the rings of a
// day's ticks.
#include "viewer/NoteModel.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

// A state kept in the journal runs on only while a ring is still to come.
TEST(AlarmClock, ARestoredStateRunsWhileARingIsLeft)
{
    const struct {
        const char* name;
        NoteAlarmState state;
        bool running;
    } cases[] = {
        {"first ring to come", {-1, -1, 10, 30, 0, 15, 1, 0, 0, 0}, true},
        {"first ring done, no repeat", {-1, -1, 10, 30, 0, 15, 1, -1, 0, 0}, false},
        {"one of two repeats done", {-1, 0, 0, 0, -1, 5, 2, -1, 2, 1}, true},
        {"both repeats done", {-1, 0, 0, 0, -1, 5, 2, -1, 4, 2}, false},
        {"repeats done but first ring to come", {-1, -1, 9, 0, -1, 5, 2, 0, 0, 2}, true},
        {"alarm off", {0, -1, 10, 30, -1, 5, 2, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        AlarmClock clock;
        clock.Restore(c.state);
        EXPECT_EQ(clock.Running(), c.running) << c.name;
        EXPECT_EQ(clock.State(), c.state) << c.name << ": kept as it was";
    }
}

// Armed at 10:30 for 10:45 with two repeats every 5 minutes: rings at 10:45, 10:50 and 10:55,
// then stops at the next tick; arming again starts over, the first ring in its hour only.
TEST(AlarmClock, TicksRingAsArmedAndArmingAgainStartsOver)
{
    AlarmClock clock;
    const AlarmInfo settings{-1, -1, 10, 45, -1, 5, 2};
    auto run = [&clock](QTime from, int ticks) {
        QList<QTime> rings;
        for (int k = 1; k <= ticks && clock.Running(); ++k) {
            const QTime now = from.addSecs(60 * k);
            if (clock.Tick(now))
                rings << now;
        }
        return rings;
    };
    clock.Arm(settings);
    ASSERT_TRUE(clock.Running());
    EXPECT_EQ(run(QTime(10, 30), 60), (QList<QTime>{QTime(10, 45), QTime(10, 50), QTime(10, 55)}));
    EXPECT_FALSE(clock.Running());
    EXPECT_EQ(clock.RepeatsDone(), 2);

    clock.Arm(settings);
    EXPECT_EQ(clock.RepeatsDone(), 0);
    EXPECT_EQ(clock.FirstRingDone(), 0);
    EXPECT_EQ(run(QTime(10, 58), 20), (QList<QTime>{QTime(10, 59), QTime(11, 4), QTime(11, 9)}))
        << "a late first ring in its hour, then both repeats again";
    EXPECT_FALSE(clock.Running());

    clock.Arm(settings);
    EXPECT_TRUE(run(QTime(11, 0), 60).isEmpty()) << "the first ring waits for hour 10";
    EXPECT_TRUE(clock.Running());
    clock.Reset();
    EXPECT_FALSE(clock.Running());
    EXPECT_EQ(clock.Settings(), AlarmInfo{});
}

}  // namespace
