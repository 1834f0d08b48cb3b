#pragma once
// The note's alarm: armed from its settings when the alarm dialog closes, checked by the
// minute tick of `PostTimer`, rung by beeping twice and bringing the note back to normal.
class vesk;

void ResetAlarm(vesk& note);         // the settings' start values, ring state 0, timer off
void OpenAlarmDialog(vesk& note);    // `SetAlBut`: the dialog over the note, then ArmAlarm
void ArmAlarm(vesk& note);
void AlarmTick(vesk& note);          // reads the clock of the platform (Now)
void RingAlarm(vesk& note);
