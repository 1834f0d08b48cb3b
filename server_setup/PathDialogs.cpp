/*
 * Runs the two path dialogs through one base class that is steered by a small set of rules. Each
 * derived dialog builds its form and then hands the controls to Load, which fills in the defaults
 * and connects the signals. The typed directory and the chosen drive go to the rule's accept
 * routine, which records the outcome in the shared SetupState. Success closes the dialog; a
 * failure is shown and the dialog stays open.
 */
#include "server_setup/PathDialogs.h"

#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "server_setup/ServerInstall.h"
#include "server_setup/ServerSetupMessages.h"
#include "setup_common/SetupMessages.h"
#include "platform/gui/FormFonts.h"
#include "ui_InsadminForm.h"
#include "ui_InstallForm.h"

ServerPathDialog::ServerPathDialog(QWidget* mainWindow, SetupState& state, Rules rules)
    : QDialog(mainWindow), rules_(rules), state_(state), mainWindow_(mainWindow)
{
}

void ServerPathDialog::Load(QLineEdit* toDir, DriveListBox* driveBox, QPushButton* installDirBut,
                            QPushButton* cancelBut)
{
    toDir_ = toDir;
    driveBox_ = driveBox;
    if (mainWindow_)
        CentreOver(mainWindow_, this);
    toDir_->setText(QStringLiteral("\\VantaMsg"));
    toDir_->selectAll();
    // Must be set before the first refusal, since DriveBox_Change puts the list back to this
    // value.
    state_.SelectedDrive = driveBox_->drive();
    connect(driveBox_, &DriveListBox::Change, this, &ServerPathDialog::DriveBox_Change);
    connect(installDirBut, &QPushButton::clicked, this, &ServerPathDialog::InstallDirBut_Click);
    connect(cancelBut, &QPushButton::clicked, this, &ServerPathDialog::CancelBut_Click);
}

void ServerPathDialog::DriveBox_Change()
{
    if (const Result<void> allowed =
            CheckServerDrive(driveBox_->drive(), QLatin1String(rules_.floppyMessage));
        !allowed.ok()) {
        ShowDriveRefusal(allowed.error());
        driveBox_->setDrive(state_.SelectedDrive);
    }
}

void ServerPathDialog::InstallDirBut_Click()
{
    // rules_.accept is the routine that creates or checks the directory; the plain accept() below
    // is QDialog's and closes the window.
    const Result<void> accepted = rules_.accept(state_, toDir_->text(), driveBox_->drive());
    if (accepted.ok())
        accept();
    else
        rules_.showFailure(accepted.error());
}

void ServerPathDialog::CancelBut_Click() { reject(); }

// Cancel, Escape and closing the window all end here, so PathAccepted is false after each of them,
// while FirstInstallDone is cleared just for the installing dialog.
void ServerPathDialog::reject()
{
    if (rules_.cancelEndsInstall)
        state_.FirstInstallDone = false;
    state_.PathAccepted = false;
    QDialog::reject();
}

InstallForm::InstallForm(QWidget* mainWindow, SetupState& state)
    : ServerPathDialog(mainWindow, state,
                       {FloppyInstallMessage, &InstallServerDirectory, &ShowInstallFailure, true}),
      ui(std::make_unique<Ui::InstallForm>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    Load(ui->ToDir, ui->DriveBox, ui->InstallDirBut, ui->CancelBut);
}

InstallForm::~InstallForm() = default;

InsadminForm::InsadminForm(QWidget* mainWindow, SetupState& state)
    : ServerPathDialog(mainWindow, state,
                       {FloppyAdminMessage, &AcceptServerDirectory, &ShowInstallationError, false}),
      ui(std::make_unique<Ui::InsadminForm>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    Load(ui->ToDir, ui->DriveBox, ui->InstallDirBut, ui->CancelBut);
}

InsadminForm::~InsadminForm() = default;
