/*
 * Moves alarm settings between an `AlarmInfo` and the dialog's controls. Loading copies the note's
 * settings into `DialogAlarm` and shows them; the click functions only switch controls on and off;
 * Set reads the controls back into `DialogAlarm`. The caller takes that copy over only when
 * `DialogAccepted` is set, so closing the dialog in another way changes nothing in the note.
 */
#include "viewer/AlarmDialog.h"

#include "viewer/SetAlarmDiag.h"
#include "viewer/ViewerMessages.h"

#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "platform/RunError.h"
#include "platform/Text.h"
#include "platform/gui/ThreeD.h"
#include "ui_SetAlarmDiag.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <cmath>

using namespace platform;

namespace {

void EnableAll(std::initializer_list<QWidget*> controls, bool enabled)
{
    for (QWidget* c : controls)
        c->setEnabled(enabled);
}

QString BoxText(int16_t value) { return QString::number(value); }

// Reads a box into a field; false (after "Invalid Input") when the box holds no number.
bool TakeBox(const QLineEdit* box, int16_t& field)
{
    // On failure the field keeps its old value.
    const std::optional<int16_t> n = BoxNumber(box->text());
    if (!n) {
        ShowViewerMessage(QStringLiteral("Invalid Input"));
        return false;
    }
    field = *n;
    return true;
}

}  // namespace

std::optional<int16_t> BoxNumber(const QString& text)
{
    bool ok = false;
    // The C locale makes the reading independent of the desktop's language settings. Infinity and
    // NaN do parse as doubles, so they are refused separately.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    try {
        return CInt(value);
    } catch (const RunError&) {
        // A number such as 40000 parses but exceeds 16 bits; the conversion's error becomes an
        // empty result here, so callers have one failure to handle.
        return std::nullopt;
    }
}

void LoadAlarmDialog(SetAlarmDiag& d, QWidget* note, const AlarmInfo& settings)
{
    Ui::SetAlarmDiag& form = *d.form();
    if (note)
        CentreOver(note, &d);
    d.DialogAccepted = false;
    if (note)
        d.setWindowTitle(d.windowTitle() + QStringLiteral(" - ") + note->windowTitle());
    d.DialogAlarm = settings;
    const AlarmInfo& a = d.DialogAlarm;
    if (a.AlarmOn) {
        form.SetAlarm->setValue(true);
        if (a.FirstRingOn)
            form.FtSTime->setValue(true);
        if (a.RepeatOn)
            form.IntInt->setValue(true);
    }
    // Filled even when the alarm is off, so the times last used are there when it is switched on
    // again.
    form.FtHour->setText(BoxText(a.FirstHour));
    form.FtMins->setText(BoxText(a.FirstMinute));
    form.IntNTimes->setText(BoxText(a.RepeatTimes));
    form.IntMins->setText(BoxText(a.RepeatMinutes));
}

// Controls are greyed but not cleared; `SetAlarm_Click` depends on the options keeping their
// choice.
void DisableAll(SetAlarmDiag& d)
{
    Ui::SetAlarmDiag& form = *d.form();
    EnableAll({form.FTframe, form.FTStUp, form.FtSTime, form.IntFrame, form.IntNone, form.IntInt},
              false);
    DisableFirstTime(d);
    DisableRepeat(d);
}

void EnableOptions(SetAlarmDiag& d)
{
    Ui::SetAlarmDiag& form = *d.form();
    EnableAll({form.FTframe, form.FTStUp, form.FtSTime, form.IntFrame, form.IntNone, form.IntInt},
              true);
}

void EnableFirstTime(SetAlarmDiag& d)
{
    EnableAll({d.form()->FtHour, d.form()->FtMins, d.form()->FtLab1, d.form()->FtLab2}, true);
}

void DisableFirstTime(SetAlarmDiag& d)
{
    EnableAll({d.form()->FtHour, d.form()->FtMins, d.form()->FtLab1, d.form()->FtLab2}, false);
}

void EnableRepeat(SetAlarmDiag& d)
{
    EnableAll({d.form()->IntNTimes, d.form()->IntMins, d.form()->IntLab1, d.form()->IntLab2}, true);
}

void DisableRepeat(SetAlarmDiag& d)
{
    EnableAll({d.form()->IntNTimes, d.form()->IntMins, d.form()->IntLab1, d.form()->IntLab2},
              false);
}

void NoAlarm_Click(SetAlarmDiag& d)
{
    d.form()->NoAlarm->setChecked(true);  // the frame's other option clears with it
    DisableAll(d);
}

void SetAlarm_Click(SetAlarmDiag& d)
{
    EnableOptions(d);
    // The boxes come back only for an option that is chosen; otherwise they would accept input
    // that Set ignores.
    if (d.form()->FtSTime->isChecked())
        EnableFirstTime(d);
    if (d.form()->IntInt->isChecked())
        EnableRepeat(d);
}

void FtSTime_Click(SetAlarmDiag& d)
{
    d.form()->FtSTime->setChecked(true);
    EnableFirstTime(d);
}

void FTStUp_Click(SetAlarmDiag& d)
{
    d.form()->FTStUp->setChecked(true);
    DisableFirstTime(d);
}

void IntInt_Click(SetAlarmDiag& d)
{
    d.form()->IntInt->setChecked(true);
    EnableRepeat(d);
}

void IntNone_Click(SetAlarmDiag& d) { DisableRepeat(d); }

// Fields are stored one at a time, so a refused box can leave `DialogAlarm` half updated: with
// hour 7 and minutes "x", the hour is already 7. The note does not see this, as `DialogAccepted`
// is still false.
void AlSetBut_Click(SetAlarmDiag& d)
{
    Ui::SetAlarmDiag& form = *d.form();
    AlarmInfo& a = d.DialogAlarm;
    if (form.NoAlarm->isChecked()) {
        // The other fields keep their values for the next time the dialog opens.
        a.AlarmOn = 0;
    } else {
        a.AlarmOn = -1;
        // Boxes are read only for the chosen option, so unusable text in a greyed box does not
        // block Set.
        if (form.FTStUp->isChecked()) {
            a.FirstRingOn = 0;
        } else {
            a.FirstRingOn = -1;
            // The second box is not read once the first fails, which gives one message instead of
            // two.
            if (!TakeBox(form.FtHour, a.FirstHour) || !TakeBox(form.FtMins, a.FirstMinute))
                return;
        }
        if (form.IntNone->isChecked()) {
            a.RepeatOn = 0;
        } else {
            a.RepeatOn = -1;
            if (!TakeBox(form.IntNTimes, a.RepeatTimes) || !TakeBox(form.IntMins, a.RepeatMinutes))
                return;
            // With an interval of 0 the comparison in `CheckAlarm` would hold at every tick, and
            // the repeats would ring one after another.
            if (a.RepeatMinutes == 0) {
                ShowViewerMessage(QStringLiteral("Invalid Input"));
                return;
            }
        }
    }
    d.DialogAccepted = true;
    d.accept();
}
