#pragma once
// The two path dialogs: InstallForm (a new server directory) and InsadminForm (an existing
// one). They differ only in their texts and in what "&Continue" does.
#include "common/Result.h"
#include "server_setup/SetupState.h"
#include "setup_common/DriveListBox.h"

#include <QDialog>
#include <QLineEdit>
#include <memory>

class QPushButton;
namespace Ui {
class InsadminForm;
class InstallForm;
}

class ServerPathDialog : public QDialog {
public:
    void DriveBox_Change();
    void InstallDirBut_Click();
    void CancelBut_Click();
    void reject() override;  // closing the window is "&Exit SetUp"

protected:
    struct Rules {
        const char* floppyMessage;
        Result<void> (*accept)(SetupState& state, const QString& toDir, const QString& driveValue);
        void (*showFailure)(const Failure& failure);
        bool cancelEndsInstall;  // "&Exit SetUp" also resets FirstInstallDone
    };
    ServerPathDialog(QWidget* mainWindow, SetupState& state, Rules rules);
    // Loading, once the form's controls exist.
    void Load(QLineEdit* toDir, DriveListBox* driveBox, QPushButton* installDirBut,
              QPushButton* cancelBut);

private:
    Rules rules_;
    SetupState& state_;
    QWidget* mainWindow_;
    QLineEdit* toDir_ = nullptr;
    DriveListBox* driveBox_ = nullptr;
};

class InstallForm : public ServerPathDialog {
public:
    InstallForm(QWidget* mainWindow, SetupState& state);
    ~InstallForm() override;

private:
    std::unique_ptr<Ui::InstallForm> ui;
};

class InsadminForm : public ServerPathDialog {
public:
    InsadminForm(QWidget* mainWindow, SetupState& state);
    ~InsadminForm() override;

private:
    std::unique_ptr<Ui::InsadminForm> ui;
};
