#pragma once
// What the alarm dialog does: load, the option actions, Set and the copy on unload.
#include <QString>
#include <cstdint>
#include <optional>

class QWidget;
class SetAlarmDiag;
struct AlarmInfo;

// Centres the dialog over the note, extends its caption with the note's, and shows `settings`
// in the options and boxes.
void LoadAlarmDialog(SetAlarmDiag& d, QWidget* note, const AlarmInfo& settings);

void NoAlarm_Click(SetAlarmDiag& d);
void SetAlarm_Click(SetAlarmDiag& d);
void FtSTime_Click(SetAlarmDiag& d);
void FTStUp_Click(SetAlarmDiag& d);
void IntInt_Click(SetAlarmDiag& d);
void IntNone_Click(SetAlarmDiag& d);
// Set: takes the options and boxes into DialogAlarm and closes the dialog; a box that is no
// number, or a repeat interval of 0, gives "Invalid Input" and the dialog stays open.
void AlSetBut_Click(SetAlarmDiag& d);

void DisableAll(SetAlarmDiag& d);
void EnableOptions(SetAlarmDiag& d);
void EnableFirstTime(SetAlarmDiag& d);
void DisableFirstTime(SetAlarmDiag& d);
void EnableRepeat(SetAlarmDiag& d);
void DisableRepeat(SetAlarmDiag& d);

// A box's text as a 16-bit integer by the run time's conversion; nothing when the text is no
// number (empty text is none) or does not fit.
std::optional<int16_t> BoxNumber(const QString& text);
