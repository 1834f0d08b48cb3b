#pragma once
// The note's alarm: armed from its settings when the alarm dialog closes, checked by the
// minute tick of `PostTimer`, rung by two sounds, the note brought back to normal and raised, and
// a notification. Its settings and ring state are kept in the note's journal entry.
class vesk;

void ResetAlarm(vesk& note);       // the settings' start values, ring state 0, timer off
void OpenAlarmDialog(vesk& note);  // `SetAlBut`: the dialog over the note, then ArmAlarm
void ArmAlarm(vesk& note);
void AlarmTick(vesk& note);   // CheckAlarm, then the ring state into the journal
void CheckAlarm(vesk& note);  // reads the clock of the platform (Now)
void RingAlarm(vesk& note);
