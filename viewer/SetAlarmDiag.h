#pragma once
// The alarm dialog. Its behaviour lives in AlarmDialog.h; this class holds the controls of the
// form and the dialog's state.
#include "viewer/AlarmInfo.h"

#include <QDialog>
#include <memory>

namespace Ui {
class SetAlarmDiag;
}

class SetAlarmDiag : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog over `note` (the window it is centred over and whose caption it extends),
    // showing `settings`. Once Set accepted them, DialogAlarm holds the new ones.
    explicit SetAlarmDiag(QWidget* note, const AlarmInfo& settings = AlarmInfo{});
    ~SetAlarmDiag() override;
    Ui::SetAlarmDiag* form() const { return ui.get(); }  // the controls, under their names

    AlarmInfo DialogAlarm;
    bool DialogAccepted = false;

private:
    std::unique_ptr<Ui::SetAlarmDiag> ui;
};
