#pragma once
// The alarm dialog. Its behaviour lives in AlarmDialog.h; this class holds the controls of the
// form and the dialog's state.
#include "viewer/AlarmInfo.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class SSCommand;
class SSFrame;
class SSOption;
class SSPanel;
class Ui_SetAlarmDiag;

class SetAlarmDiag : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog over `note` (the window it is centred over and whose caption it extends),
    // showing `settings`. Once Set accepted them, DialogAlarm holds the new ones.
    explicit SetAlarmDiag(QWidget* note, const AlarmInfo& settings = AlarmInfo{});
    ~SetAlarmDiag() override;

    SSFrame* Frame3D1;
    SSOption* NoAlarm;
    SSOption* SetAlarm;
    SSFrame* FTframe;
    SSOption* FTStUp;
    SSOption* FtSTime;
    SSPanel* Panel3D1;
    QLineEdit* FtHour;
    QLabel* FtLab1;
    SSPanel* Panel3D3;
    QLineEdit* FtMins;
    QLabel* FtLab2;
    SSFrame* IntFrame;
    SSOption* IntNone;
    SSOption* IntInt;
    SSPanel* Panel3D4;
    QLineEdit* IntMins;
    QLabel* IntLab2;
    SSPanel* Panel3D2;
    QLineEdit* IntNTimes;
    QLabel* IntLab1;
    SSCommand* AlSetBut;
    SSCommand* AlCanBut;

    AlarmInfo DialogAlarm;
    bool DialogAccepted = false;

private:
    std::unique_ptr<Ui_SetAlarmDiag> form_;
};
