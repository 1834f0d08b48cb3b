/*
 * Lets a person edit a copy of a note's alarm settings. Load fills the options and boxes, the
 * option slots enable only the controls that matter for the current choice, and Set reads them
 * back into alarm_. The caller's settings are not touched: it reads Alarm() after the dialog
 * closes, and only when Accepted() is true.
 */
#include "viewer/SetAlarmDiag.h"

#include "viewer/ViewerMessages.h"

#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "platform/runtime/RunError.h"
#include "platform/runtime/Text.h"
#include "platform/gui/FormFonts.h"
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
    // On failure the field keeps its earlier value, and the caller must stop there, as the message
    // has already been shown.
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
    // The C locale makes the point the decimal sign whatever the desktop's language.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Qt also reads "inf" and "nan" as numbers, which have no integer value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    try {
        return CInt(value);
    } catch (const RunError&) {
        // CInt throws for a number outside 16 bits, so "40000" ends here and is treated like text
        // that is no number.
        return std::nullopt;
    }
}

SetAlarmDiag::SetAlarmDiag(QWidget* note, const AlarmInfo& settings)
    : QDialog(note), ui(std::make_unique<Ui::SetAlarmDiag>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);

    // Fixed dialog border, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    // Connected before Load runs, so that the slots hear any Click raised while Load sets the
    // options.
    connect(ui->NoAlarm, &SSOption::Click, this, &SetAlarmDiag::NoAlarm_Click);
    connect(ui->SetAlarm, &SSOption::Click, this, &SetAlarmDiag::SetAlarm_Click);
    connect(ui->FtSTime, &SSOption::Click, this, &SetAlarmDiag::FtSTime_Click);
    connect(ui->FTStUp, &SSOption::Click, this, &SetAlarmDiag::FTStUp_Click);
    connect(ui->IntInt, &SSOption::Click, this, &SetAlarmDiag::IntInt_Click);
    connect(ui->IntNone, &SSOption::Click, this, &SetAlarmDiag::IntNone_Click);
    connect(ui->AlSetBut, &QPushButton::clicked, this, &SetAlarmDiag::AlSetBut_Click);
    connect(ui->AlCanBut, &QPushButton::clicked, this, [this] { close(); });

    Load(note, settings);
}

SetAlarmDiag::~SetAlarmDiag() = default;

void SetAlarmDiag::Load(QWidget* note, const AlarmInfo& settings)
{
    if (note)
        CentreOver(note, this);
    accepted_ = false;
    if (note)
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + note->windowTitle());
    alarm_ = settings;
    const AlarmInfo& a = alarm_;
    // With the alarm off the options stay as the form defines them.
    if (a.AlarmOn) {
        ui->SetAlarm->setValue(true);
        if (a.FirstRingOn)
            ui->FtSTime->setValue(true);
        if (a.RepeatOn)
            ui->IntInt->setValue(true);
    }
    // Filled even when the alarm or a ring is off, so the earlier values are there if the person
    // turns it on.
    ui->FtHour->setText(BoxText(a.FirstHour));
    ui->FtMins->setText(BoxText(a.FirstMinute));
    ui->IntNTimes->setText(BoxText(a.RepeatTimes));
    ui->IntMins->setText(BoxText(a.RepeatMinutes));
}

void SetAlarmDiag::DisableAll()
{
    EnableOptions(false);
    EnableFirstTime(false);
    EnableRepeat(false);
}

void SetAlarmDiag::EnableOptions(bool enabled)
{
    EnableAll({ui->FTframe, ui->FTStUp, ui->FtSTime, ui->IntFrame, ui->IntNone, ui->IntInt},
              enabled);
}

void SetAlarmDiag::EnableFirstTime(bool enabled)
{
    EnableAll({ui->FtHour, ui->FtMins, ui->FtLab1, ui->FtLab2}, enabled);
}

void SetAlarmDiag::EnableRepeat(bool enabled)
{
    EnableAll({ui->IntNTimes, ui->IntMins, ui->IntLab1, ui->IntLab2}, enabled);
}

void SetAlarmDiag::NoAlarm_Click()
{
    ui->NoAlarm->setChecked(true);  // the frame's other option clears with it
    DisableAll();
}

void SetAlarmDiag::SetAlarm_Click()
{
    // This leaves the boxes alone: each pair is enabled below only if its own option is chosen, so
    // "at startup" does not open the hour and minute.
    EnableOptions(true);
    if (ui->FtSTime->isChecked())
        EnableFirstTime(true);
    if (ui->IntInt->isChecked())
        EnableRepeat(true);
}

void SetAlarmDiag::FtSTime_Click()
{
    ui->FtSTime->setChecked(true);
    EnableFirstTime(true);
}

void SetAlarmDiag::FTStUp_Click()
{
    ui->FTStUp->setChecked(true);
    EnableFirstTime(false);
}

void SetAlarmDiag::IntInt_Click()
{
    ui->IntInt->setChecked(true);
    EnableRepeat(true);
}

void SetAlarmDiag::IntNone_Click() { EnableRepeat(false); }

// Values go into alarm_ as they are read. If the hour box holds 9 and the minutes box "x",
// FirstHour is already 9 when Set gives up, so alarm_ counts only once accepted_ is true.
void SetAlarmDiag::AlSetBut_Click()
{
    AlarmInfo& a = alarm_;
    // No box is read here, so bad text in a disabled box cannot keep the alarm from being turned
    // off.
    if (ui->NoAlarm->isChecked()) {
        a.AlarmOn = 0;
    } else {
        // On is -1 and off is 0, the same values AlarmClock tests and the journal keeps.
        a.AlarmOn = -1;
        if (ui->FTStUp->isChecked()) {
            a.FirstRingOn = 0;
        } else {
            a.FirstRingOn = -1;
            // Read only when a first ring is wanted; the || stops at the first bad box, so the
            // person gets one message, not two.
            if (!TakeBox(ui->FtHour, a.FirstHour) || !TakeBox(ui->FtMins, a.FirstMinute))
                return;
        }
        if (ui->IntNone->isChecked()) {
            a.RepeatOn = 0;
        } else {
            a.RepeatOn = -1;
            if (!TakeBox(ui->IntNTimes, a.RepeatTimes) || !TakeBox(ui->IntMins, a.RepeatMinutes))
                return;
            // At 0 minutes AlarmClock::Tick would find the interval over at each tick and ring
            // every minute until the repeats were used.
            if (a.RepeatMinutes == 0) {
                ShowViewerMessage(QStringLiteral("Invalid Input"));
                return;
            }
        }
    }
    // Set before accept() closes the dialog, so whoever is told of the closing already finds
    // Accepted() true.
    accepted_ = true;
    accept();
}
