#pragma once
// The alarm dialog: shows a note's alarm settings, lets the person change them, and once Set
// took them gives them back.
#include "viewer/AlarmInfo.h"

#include <QDialog>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

namespace Ui {
class SetAlarmDiag;
}

class SetAlarmDiag : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog over `note` (centred over it, its caption extended with the note's),
    // showing `settings`.
    explicit SetAlarmDiag(QWidget* note, const AlarmInfo& settings = AlarmInfo{});
    ~SetAlarmDiag() override;

    // True once Set took the options and boxes; Alarm() then holds the new settings.
    bool Accepted() const { return accepted_; }
    const AlarmInfo& Alarm() const { return alarm_; }

private slots:
    void NoAlarm_Click();
    void SetAlarm_Click();
    void FtSTime_Click();
    void FTStUp_Click();
    void IntInt_Click();
    void IntNone_Click();
    // Set: takes the options and boxes and closes the dialog; a box that is no number, or a
    // repeat interval of 0, gives "Invalid Input" and the dialog stays open.
    void AlSetBut_Click();

private:
    void Load(QWidget* note, const AlarmInfo& settings);
    void DisableAll();
    void EnableOptions(bool enabled);
    void EnableFirstTime(bool enabled);
    void EnableRepeat(bool enabled);

    std::unique_ptr<Ui::SetAlarmDiag> ui;
    AlarmInfo alarm_;
    bool accepted_ = false;
};

// A box's text as a 16-bit integer by the run time's conversion; nothing when the text is no
// number (empty text is none) or does not fit.
std::optional<int16_t> BoxNumber(const QString& text);
