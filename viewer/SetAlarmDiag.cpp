// The form of the alarm dialog: controls and events only. (This file must not see the UI
// services header, whose Ui() would clash with the form's namespace.)
#include "viewer/SetAlarmDiag.h"

#include "viewer/AlarmDialog.h"

#include "ui_SetAlarmDiag.h"

SetAlarmDiag::SetAlarmDiag(QWidget* note, const AlarmInfo& settings)
    : QDialog(note), form_(std::make_unique<Ui_SetAlarmDiag>())
{
    form_->setupUi(this);
    Frame3D1 = form_->Frame3D1;
    NoAlarm = form_->NoAlarm;
    SetAlarm = form_->SetAlarm;
    FTframe = form_->FTframe;
    FTStUp = form_->FTStUp;
    FtSTime = form_->FtSTime;
    Panel3D1 = form_->Panel3D1;
    FtHour = form_->FtHour;
    FtLab1 = form_->FtLab1;
    Panel3D3 = form_->Panel3D3;
    FtMins = form_->FtMins;
    FtLab2 = form_->FtLab2;
    IntFrame = form_->IntFrame;
    IntNone = form_->IntNone;
    IntInt = form_->IntInt;
    Panel3D4 = form_->Panel3D4;
    IntMins = form_->IntMins;
    IntLab2 = form_->IntLab2;
    Panel3D2 = form_->Panel3D2;
    IntNTimes = form_->IntNTimes;
    IntLab1 = form_->IntLab1;
    AlSetBut = form_->AlSetBut;
    AlCanBut = form_->AlCanBut;

    // Fixed dialog border, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    connect(NoAlarm, &SSOption::Click, this, [this] { NoAlarm_Click(*this); });
    connect(SetAlarm, &SSOption::Click, this, [this] { SetAlarm_Click(*this); });
    connect(FtSTime, &SSOption::Click, this, [this] { FtSTime_Click(*this); });
    connect(FTStUp, &SSOption::Click, this, [this] { FTStUp_Click(*this); });
    connect(IntInt, &SSOption::Click, this, [this] { IntInt_Click(*this); });
    connect(IntNone, &SSOption::Click, this, [this] { IntNone_Click(*this); });
    connect(AlSetBut, &QPushButton::clicked, this, [this] { AlSetBut_Click(*this); });
    connect(AlCanBut, &QPushButton::clicked, this, [this] { close(); });

    LoadAlarmDialog(*this, note, settings);
}

SetAlarmDiag::~SetAlarmDiag() = default;
