/*
 * Drives a note's alarm from the dialog to the last ring, without waiting for real time. The path
 * is the same in most tests: withDialog opens the modal dialog through the note's own button, Fill
 * works its controls, and Set or Cancel closes it. Then tick moves the test clock a minute at a
 * time, calls the note's AlarmTick itself and recognises a ring by its two beeps. The note and the
 * environment with its beep and box records are shared within a test, so tests that run several
 * cases reset them between cases. The conversion of box texts to numbers is tested apart, without
 * a note.
 */
#include "ViewerFixture.h"

#include "viewer/SetAlarmDiag.h"

#include "TestSeams.h"
#include "platform/gui/ThreeD.h"
#include "platform/runtime/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace platform;

namespace {

// Only a starting date. Long runs go past midnight into the next day, as when 09:15 is awaited
// from 10:30.
const QDate Day(2026, 12, 19);

// What the user chooses in the dialog; box texts as typed.
struct AlarmInput {
    // The cases fill this struct by position, so the order of the members matters: {true, true,
    // "10", "15"} is an alarm at 10:15 without repeats. The default texts are those that a fresh
    // dialog shows.
    bool on = false;
    bool first = false;
    const char* hour = "0";
    const char* minute = "0";
    bool repeat = false;
    const char* minutes = "15";
    const char* times = "1";
};

// Makes the choices but does not press Set, so a caller can also test input that Set refuses.
void Fill(SetAlarmDiag& d, const AlarmInput& in)
{
    const DialogControls form(d);
    if (!in.on) {
        form.NoAlarm->click();
        return;
    }
    // Has to come first: while NoAlarm is selected, the options and boxes used below are disabled.
    form.SetAlarm->click();
    if (in.first) {
        form.FtSTime->click();
        form.FtHour->setText(QLatin1String(in.hour));
        form.FtMins->setText(QLatin1String(in.minute));
    } else {
        // Clicked even though a fresh dialog has it selected, because a reopened dialog shows the
        // earlier settings. The same goes for IntNone below.
        form.FTStUp->click();
    }
    if (in.repeat) {
        form.IntInt->click();
        form.IntMins->setText(QLatin1String(in.minutes));
        form.IntNTimes->setText(QLatin1String(in.times));
    } else {
        form.IntNone->click();
    }
}

class AlarmTest : public ViewerTest {
protected:
    AlarmTest() { startNote(); }

    // Opens the dialog as SetAlBut does; `act` works on it while it is shown and ends it with
    // Set or Cancel (a dialog still open afterwards is cancelled).
    void withDialog(const std::function<void(SetAlarmDiag&)>& act)
    {
        bool ran = false;
        // Queued before the click, because the click does not return until the modal dialog
        // closes. The zero timer fires inside the dialog's own event loop, the only place where
        // act can reach it.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<SetAlarmDiag*>(QApplication::activeModalWidget());
            // Leaves ran false, so a dialog that never opened is reported after the click and does
            // not pass unnoticed.
            if (!d)
                return;
            ran = true;
            EXPECT_FALSE(Controls(*note).PostTimer->isActive())
                << "no tick while the dialog is open";
            act(*d);
            // Without this, an act that leaves the dialog open, for instance because an ASSERT
            // returned early from it, would block the test in the modal loop for good.
            if (d->isVisible())
                d->reject();
        });
        Controls(*note).SetAlBut->click();
        EXPECT_TRUE(ran) << "the alarm dialog did not open modally";
    }
    void setAlarm(const AlarmInput& in)
    {
        withDialog([&](SetAlarmDiag& d) {
            Fill(d, in);
            DialogControls(d).AlSetBut->click();
            // Accepted input has to close the dialog by itself. Without this check the reject in
            // withDialog would hide a refused Set.
            EXPECT_FALSE(d.isVisible());
        });
    }
    void cancelDialog()
    {
        withDialog([](SetAlarmDiag& d) { DialogControls(d).AlCanBut->click(); });
    }

    // Ticks a minute apart after `from`; the tick numbers that rang (two beeps each). Stops when
    // the timer is off; `ranTicks` is how many ticks ran before that.
    QList<int> tick(const QDateTime& from, int ticks, int& ranTicks)
    {
        QList<int> rings;
        ranTicks = 0;
        // The timer state is tested before each tick, so the tick that switches the timer off
        // still runs and is counted. With the timer off from the start no tick runs and ranTicks
        // stays 0.
        for (int k = 1; k <= ticks && Controls(*note).PostTimer->isActive(); ++k) {
            SetTestClock(from.addSecs(60 * k));
            // Taken anew for each tick: exactly two more beeps are a ring, none is silence, and
            // any other number fails the test.
            const int beeps = env.ui()->beeps;
            note->AlarmTick();
            ranTicks = k;
            if (env.ui()->beeps == beeps + 2)
                rings << k;
            else
                EXPECT_EQ(env.ui()->beeps, beeps) << "tick " << k;
        }
        // Replaces the count by -1 when the ticks ran out before the alarm did, so "still running"
        // cannot be mistaken for a stop at the last tick.
        if (Controls(*note).PostTimer->isActive())
            ranTicks = -1;
        return rings;
    }
};

struct RingCase {
    const char* name;
    QTime setAt;
    AlarmInput input;
    // An upper limit, not an expected count. The cases that never ring get 1500 ticks, more than
    // the 1440 minutes of a day, so each time of day comes up at least once.
    int ticks;
    QList<int> rings;
    // Without repeats the timer goes off in the tick that rings. With repeats it takes one tick
    // more: first ring 10:31 and every 5 minutes twice, set at 10:30, rings at ticks 1, 6 and 11,
    // and tick 12 finds nothing left and stops.
    int stopsAfter;  // ticks run before the timer was off; -1 still running
};

TEST_F(AlarmTest, RingsAsSetThenStops)
{
    // The first ring needs the set hour and a minute at or past the set one. At 10:31 an alarm for
    // 10:15 is due at once, but one for 09:15 has to wait for hour 9 on the next day: 22 hours 45
    // minutes, tick 1365. Hour 24 never comes, and minute 60 is never reached within hour 10.
    const RingCase cases[] = {
        {"10:15 set at 10:30 rings at the next tick",
         QTime(10, 30),
         {true, true, "10", "15"},
         5,
         {1},
         1},
        {"09:15 set at 10:30 waits for hour 9",
         QTime(10, 30),
         {true, true, "9", "15"},
         1400,
         {1365},
         1365},
        {"first ring and every 5 minutes twice",
         QTime(10, 30),
         {true, true, "10", "31", true, "5", "2"},
         30,
         {1, 6, 11},
         12},
        {"no first time, every 15 minutes once",
         QTime(10, 30),
         {true, false, "0", "0", true, "15", "1"},
         30,
         {15},
         16},
        {"interval -5 rings every tick",
         QTime(10, 30),
         {true, false, "0", "0", true, "-5", "3"},
         10,
         {1, 2, 3},
         4},
        {"times 0 stops at the first repeat tick",
         QTime(10, 30),
         {true, false, "0", "0", true, "5", "0"},
         10,
         {},
         1},
        {"first ring, then times 0",
         QTime(10, 30),
         {true, true, "10", "31", true, "5", "0"},
         10,
         {1},
         2},
        {"hour 24 never rings", QTime(10, 30), {true, true, "24", "0"}, 1500, {}, -1},
        {"minute 60 never rings", QTime(10, 30), {true, true, "10", "60"}, 1500, {}, -1},
        {"no alarm", QTime(10, 30), {false}, 10, {}, 0},
        {"alarm with neither ring", QTime(10, 30), {true, false, "0", "0", false}, 10, {}, 0},
    };
    for (const RingCase& c : cases) {
        // All cases use the same note, so the settings and ring counts of the case before have to
        // go first.
        note->ResetAlarm();
        const QDateTime at(Day, c.setAt);
        // The clock is put to the case's time before the dialog sets the alarm, and tick counts
        // its minutes from the same moment.
        SetTestClock(at);
        setAlarm(c.input);
        EXPECT_TRUE(env.ui()->boxes.isEmpty()) << c.name;
        int ran = 0;
        EXPECT_EQ(tick(at, c.ticks, ran), c.rings) << c.name;
        EXPECT_EQ(ran, c.stopsAfter) << c.name;
    }
}

TEST_F(AlarmTest, DialogStartsWithTheDefaults)
{
    // The expected window title names a message, so a record is put into the note before the
    // dialog opens.
    show(Record(TeleFields()));
    withDialog([&](SetAlarmDiag& d) {
        const DialogControls form(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set Alarm - Message 3 - 18:18"));
        EXPECT_TRUE(form.NoAlarm->isChecked());
        EXPECT_FALSE(form.SetAlarm->isChecked());
        // FTStUp and IntNone are selected although they are disabled, so switching the alarm on
        // gives a valid state without further clicks.
        EXPECT_TRUE(form.FTStUp->isChecked());
        EXPECT_TRUE(form.IntNone->isChecked());
        for (QWidget* c : std::initializer_list<QWidget*>{
                 form.FTframe, form.FTStUp, form.FtSTime, form.FtHour, form.FtMins, form.FtLab1,
                 form.FtLab2, form.IntFrame, form.IntNone, form.IntInt, form.IntMins,
                 form.IntNTimes, form.IntLab1, form.IntLab2})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_TRUE(form.AlSetBut->isEnabled());
        EXPECT_TRUE(form.AlCanBut->isEnabled());
        EXPECT_EQ(form.FtHour->text(), QStringLiteral("0"));
        EXPECT_EQ(form.FtMins->text(), QStringLiteral("0"));
        EXPECT_EQ(form.IntNTimes->text(), QStringLiteral("1"));
        EXPECT_EQ(form.IntMins->text(), QStringLiteral("15"));
        // Two characters still allow hours such as 24, which Set accepts and which then never
        // ring.
        EXPECT_EQ(form.FtHour->maxLength(), 2);
        // Centred over the note.
        const QPoint noteCentre = note->frameGeometry().center();
        // Manhattan length adds the horizontal and vertical distances, so centres 3 pixels apart
        // across and 5 down just pass the limit of 8.
        const QPoint dialogCentre = d.frameGeometry().center();
        // (Placed before it is shown, when its window frame is not yet known.)
        EXPECT_LE((noteCentre - dialogCentre).manhattanLength(), 8);
        form.AlCanBut->click();
    });
    EXPECT_EQ(note->Model().Alarm().Settings(), AlarmInfo{});
    EXPECT_FALSE(Controls(*note).PostTimer->isActive());
}

TEST_F(AlarmTest, OptionsEnableTheirInputs)
{
    withDialog([](SetAlarmDiag& d) {
        const DialogControls form(d);
        // An input has two conditions: SetAlarm must be selected and so must the option the input
        // belongs to. This click meets only the first, so the options come alive while the hour
        // box stays disabled.
        form.SetAlarm->click();
        EXPECT_FALSE(form.NoAlarm->isChecked());
        EXPECT_TRUE(form.FTframe->isEnabled());
        EXPECT_TRUE(form.IntInt->isEnabled());
        EXPECT_FALSE(form.FtHour->isEnabled());  // "No First Time" still selected
        form.FtSTime->click();
        EXPECT_FALSE(form.FTStUp->isChecked());
        EXPECT_TRUE(form.FtHour->isEnabled() && form.FtMins->isEnabled()
                    && form.FtLab1->isEnabled());
        form.IntInt->click();
        EXPECT_TRUE(form.IntMins->isEnabled() && form.IntNTimes->isEnabled()
                    && form.IntLab1->isEnabled());
        form.FtHour->setText(QStringLiteral("7"));
        form.FTStUp->click();
        EXPECT_FALSE(form.FtSTime->isChecked());
        EXPECT_FALSE(form.FtHour->isEnabled());
        form.IntNone->click();
        EXPECT_FALSE(form.IntInt->isChecked());
        EXPECT_FALSE(form.IntMins->isEnabled());
        // Disables the whole group but must not clear it; the hour typed above is checked again
        // afterwards.
        form.NoAlarm->click();
        EXPECT_FALSE(form.SetAlarm->isChecked());
        EXPECT_FALSE(form.FTframe->isEnabled() || form.FTStUp->isEnabled()
                     || form.IntInt->isEnabled());
        EXPECT_EQ(form.FtHour->text(), QStringLiteral("7"));  // a disabled frame keeps its values
        // Selecting SetAlarm again with IntInt chosen enables the repeat inputs at once.
        form.IntInt->setValue(true);
        form.SetAlarm->click();
        EXPECT_TRUE(form.IntMins->isEnabled());
        // Each group follows its own option: IntInt is selected, so the repeat boxes are enabled,
        // while FTStUp was the last choice for the first ring, so the hour box is not.
        EXPECT_FALSE(form.FtHour->isEnabled());
        form.AlCanBut->click();
    });
}

TEST_F(AlarmTest, ReopenedDialogShowsTheSettings)
{
    setAlarm({true, true, "9", "45", true, "10", "3"});
    // The flags are stored as -1 for on and 0 for off. In order: alarm on, first time on, 9, 45,
    // repeat on, 10 minutes, 3 times.
    EXPECT_EQ(note->Model().Alarm().Settings(), (AlarmInfo{-1, -1, 9, 45, -1, 10, 3}));
    withDialog([](SetAlarmDiag& d) {
        const DialogControls form(d);
        EXPECT_TRUE(form.SetAlarm->isChecked());
        EXPECT_TRUE(form.FtSTime->isChecked());
        EXPECT_TRUE(form.IntInt->isChecked());
        EXPECT_TRUE(form.FtHour->isEnabled() && form.IntNTimes->isEnabled());
        EXPECT_EQ(form.FtHour->text(), QStringLiteral("9"));
        EXPECT_EQ(form.FtMins->text(), QStringLiteral("45"));
        EXPECT_EQ(form.IntMins->text(), QStringLiteral("10"));
        EXPECT_EQ(form.IntNTimes->text(), QStringLiteral("3"));
        // Switching the alarm off keeps the other settings.
        form.NoAlarm->click();
        form.AlSetBut->click();
    });
    // Only the leading flag went from -1 to 0, so a user who switches the alarm on again finds the
    // old times.
    EXPECT_EQ(note->Model().Alarm().Settings(), (AlarmInfo{0, -1, 9, 45, -1, 10, 3}));
    EXPECT_FALSE(Controls(*note).PostTimer->isActive());
}

TEST_F(AlarmTest, InvalidInputKeepsTheDialogOpen)
{
    // Each case spoils a single box. An interval of 0 is refused, although a negative interval and
    // a repeat count of 0 are accepted, as the ring cases above show.
    const struct {
        const char* name;
        AlarmInput input;
    } cases[] = {
        {"interval 0", {true, false, "0", "0", true, "0", "2"}},
        {"empty hour", {true, true, "", "15"}},
        {"letters in the minute", {true, true, "10", "ab"}},
        {"empty times", {true, false, "0", "0", true, "5", ""}},
    };
    for (const auto& c : cases) {
        // Clears the box of the case before, so that exactly one box must come from this Set.
        env.ui()->clear();
        withDialog([&](SetAlarmDiag& d) {
            Fill(d, c.input);
            DialogControls(d).AlSetBut->click();
            EXPECT_TRUE(d.isVisible()) << c.name;
            EXPECT_FALSE(d.Accepted()) << c.name;
            // This ASSERT leaves only the lambda; withDialog then closes the dialog and the loop
            // goes on with the next case.
            ASSERT_EQ(env.ui()->boxes.size(), 1) << c.name;
            EXPECT_EQ(env.ui()->boxes[0].text, QStringLiteral("Invalid Input"));
            EXPECT_EQ(env.ui()->boxes[0].title, QStringLiteral("Message Error"));
            EXPECT_EQ(env.ui()->boxes[0].flags, MB::OK | MB::IconExclamation);
            DialogControls(d).AlCanBut->click();
        });
        // Cancel dropped what Set took.
        EXPECT_EQ(note->Model().Alarm().Settings(), AlarmInfo{}) << c.name;
        EXPECT_FALSE(Controls(*note).PostTimer->isActive());
    }
}

TEST(AlarmBoxes, ConvertLikeTheRunTime)
{
    // Halves round to the even neighbour, so 1.5 and 2.5 both give 2. A sign, a leading blank and
    // an exponent are accepted.
    EXPECT_EQ(BoxNumber(QStringLiteral("7")), int16_t(7));
    EXPECT_EQ(BoxNumber(QStringLiteral("-5")), int16_t(-5));
    EXPECT_EQ(BoxNumber(QStringLiteral(" 9")), int16_t(9));
    EXPECT_EQ(BoxNumber(QStringLiteral("1.5")), int16_t(2));
    EXPECT_EQ(BoxNumber(QStringLiteral("2.5")), int16_t(2));
    EXPECT_EQ(BoxNumber(QStringLiteral("1e4")), int16_t(10000));
    // Text that is not wholly a number gives no value. Neither does one beyond 16 bits: 1e9 is far
    // above 32767 and is refused, not wrapped.
    for (const char* bad : {"", " ", "-", ".", "ab", "1a", "1e9", "inf", "nan"})
        EXPECT_FALSE(BoxNumber(QLatin1String(bad))) << bad;
}

TEST_F(AlarmTest, CancelWaitsForTheFirstRingAgain)
{
    const QDateTime at(Day, QTime(10, 30));
    SetTestClock(at);
    setAlarm({true, true, "10", "31"});
    int ran = 0;
    EXPECT_EQ(tick(at, 3, ran), QList<int>{1});
    EXPECT_FALSE(Controls(*note).PostTimer->isActive());
    cancelDialog();
    // Cancel changes no settings, yet it starts the timer again and makes the first ring due once
    // more.
    EXPECT_TRUE(Controls(*note).PostTimer->isActive());
    EXPECT_EQ(tick(at.addSecs(60), 3, ran), QList<int>{1});  // 10:32, still in hour 10
}

TEST_F(AlarmTest, SettingTheSameAlarmAgainRingsItsRepeatsInFull)
{
    const QDateTime at(Day, QTime(8, 0));
    SetTestClock(at);
    // Every 2 minutes, twice, with no first time: from 8:00 it rings at 8:02 and 8:04, and tick 5
    // switches the timer off.
    const AlarmInput every2 = {true, false, "0", "0", true, "2", "2"};
    setAlarm(every2);
    int ran = 0;
    EXPECT_EQ(tick(at, 10, ran), (QList<int>{2, 4}));
    EXPECT_EQ(ran, 5);
    withDialog([](SetAlarmDiag& d) {
        DialogControls(d).AlSetBut->click();
    });  // unchanged settings, Set again
    // Set has renewed the repeat count, although no setting changed. The clock goes back from 8:05
    // to 8:01 here and the rings still fall on ticks 2 and 4, so repeats go by the ticks run and
    // not by the time of day.
    EXPECT_EQ(tick(at, 10, ran), (QList<int>{2, 4}));
}

TEST_F(AlarmTest, RingRestoresAMinimisedNoteAndBeepsTwice)
{
    note->showMinimized();
    ASSERT_TRUE(note->isMinimized());
    // The comparison below is with the whole event list, so anything recorded while the note
    // started has to be removed.
    env.ui()->clear();
    note->RingAlarm();
    EXPECT_EQ(env.ui()->events, QStringList({"beep", "beep"}));
    EXPECT_FALSE(note->isMinimized());
    EXPECT_TRUE(note->isVisible());
    // A second ring on a note that is already restored must leave it so and add two more beeps,
    // which makes four.
    note->RingAlarm();
    EXPECT_FALSE(note->isMinimized());
    EXPECT_EQ(env.ui()->beeps, 4);
}

TEST_F(AlarmTest, ResetAlarmOnLoad)
{
    EXPECT_EQ(note->Model().Alarm().Settings(), AlarmInfo{});
    // Checked as plain numbers too, since the comparison with AlarmInfo{} would still hold if the
    // defaults themselves changed.
    EXPECT_EQ(note->Model().Alarm().Settings().RepeatMinutes, 15);
    EXPECT_EQ(note->Model().Alarm().Settings().RepeatTimes, 1);
    EXPECT_EQ(note->Model().Alarm().FirstRingDone(), 0);
    EXPECT_FALSE(Controls(*note).PostTimer->isActive());
}

}  // namespace
