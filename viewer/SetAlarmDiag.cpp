// The form of the alarm dialog: controls and events only.
#include "viewer/SetAlarmDiag.h"

#include "viewer/AlarmDialog.h"
#include "platform/gui/FormFonts.h"

#include "ui_SetAlarmDiag.h"

using namespace platform;

SetAlarmDiag::SetAlarmDiag(QWidget* note, const AlarmInfo& settings)
    : QDialog(note), ui(std::make_unique<Ui::SetAlarmDiag>())
{
    // The controls exist from here on; the fonts, the connections and the loading below all need
    // them.
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);

    // Fixed dialog border, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    // The handlers are plain functions that get the dialog as their argument, so each lambda only
    // passes it on.
    connect(ui->NoAlarm, &SSOption::Click, this, [this] { NoAlarm_Click(*this); });
    connect(ui->SetAlarm, &SSOption::Click, this, [this] { SetAlarm_Click(*this); });
    connect(ui->FtSTime, &SSOption::Click, this, [this] { FtSTime_Click(*this); });
    connect(ui->FTStUp, &SSOption::Click, this, [this] { FTStUp_Click(*this); });
    connect(ui->IntInt, &SSOption::Click, this, [this] { IntInt_Click(*this); });
    connect(ui->IntNone, &SSOption::Click, this, [this] { IntNone_Click(*this); });
    connect(ui->AlSetBut, &QPushButton::clicked, this, [this] { AlSetBut_Click(*this); });
    // Cancel runs no handler: it leaves DialogAlarm and DialogAccepted as they are.
    connect(ui->AlCanBut, &QPushButton::clicked, this, [this] { close(); });

    // Comes after the connections, so a Click set off while the settings are filled in already
    // reaches its handler.
    LoadAlarmDialog(*this, note, settings);
}

// Defined here because the unique_ptr needs the complete Ui::SetAlarmDiag to delete it, and the
// header only declares that class.
SetAlarmDiag::~SetAlarmDiag() = default;
