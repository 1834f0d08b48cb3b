/*
 * Runs a note's alarm as a state kept in the note and driven by PostTimer. While FirstRingDone is
 * 0 the ticks wait for the set time, and at -1 they count minutes towards the repeats; ArmAlarm
 * chooses where to begin and CheckAlarm moves on with each tick. The timer is stopped once no ring
 * is left.
 */
#include "viewer/Alarm.h"

#include "viewer/NoteKeeping.h"
#include "viewer/SetAlarmDiag.h"
#include "viewer/vesk.h"

#include "platform/Clock.h"
#include "platform/gui/EventSound.h"
#include "platform/Ui.h"

#include <QTimer>

using namespace platform;

void ResetAlarm(vesk& note)
{
    note.NoteAlarm = AlarmInfo{};
    note.FirstRingDone = 0;
    note.MinutesSinceRing = 0;
    note.RepeatsDone = 0;
    note.PostTimer->stop();
}

void OpenAlarmDialog(vesk& note)
{
    note.PostTimer->stop();  // no ring while the settings change
    {
        SetAlarmDiag dialog(&note, note.NoteAlarm);
        dialog.exec();
        if (dialog.Accepted())
            note.NoteAlarm = dialog.Alarm();
    }
    ArmAlarm(note);
    SaveAlarmState(note);
}

void ArmAlarm(vesk& note)
{
    const AlarmInfo& a = note.NoteAlarm;
    if (!a.AlarmOn) {
        note.PostTimer->stop();
        return;
    }
    note.PostTimer->start();
    note.MinutesSinceRing = 0;
    note.RepeatsDone = 0;
    if (a.FirstRingOn) {
        note.FirstRingDone = 0;
    } else {
        // Without a first ring the repeats count from arming: 15 minutes gives the first sound on
        // the 15th tick.
        note.FirstRingDone = -1;
        if (a.RepeatOn == 0)
            note.PostTimer->stop();
    }
}

void AlarmTick(vesk& note)
{
    CheckAlarm(note);
    SaveAlarmState(note);
}

void CheckAlarm(vesk& note)
{
    const AlarmInfo& a = note.NoteAlarm;
    if (!note.FirstRingDone) {
        const QTime now = Now().time();
        // A late tick still rings: with 14:30 set, one at 14:31 passes.
        if (now.hour() == a.FirstHour && now.minute() >= a.FirstMinute) {
            RingAlarm(note);
            note.FirstRingDone = -1;
            if (a.RepeatOn == 0)
                note.PostTimer->stop();
        }
        return;
    }
    // Bounded: the count starts again at each ring, and the timer stops once the rings are used.
    if (note.MinutesSinceRing < INT16_MAX)
        ++note.MinutesSinceRing;
    // With 15 minutes and 2 times, ticks 15 and 30 ring and tick 31 stops the timer.
    if (note.RepeatsDone < a.RepeatTimes) {
        if (note.MinutesSinceRing >= a.RepeatMinutes) {
            RingAlarm(note);
            note.MinutesSinceRing = 0;
            ++note.RepeatsDone;
        }
    } else {
        note.PostTimer->stop();
    }
}

void RingAlarm(vesk& note)
{
    const QString ring = QStringLiteral("alarm-clock-elapsed");
    platform::PlayEventSound(ring);
    platform::PlayEventSound(ring);
    RaiseNote(note);
    AnnounceNote(note, true);
}
