/*
 * Takes the server drive and directory, then moves on to the choice of a user. A drive is checked
 * as soon as it is picked, the directory only when it is submitted through SubmitServerDir. Both
 * dialogs report through the shared InstallState, and this one stays open until a user is chosen,
 * the setup has ended or the user leaves.
 */
#include "workstation_setup/ServDirForm.h"

#include "ui_ServDirForm.h"

#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "workstation_setup/EntryChecks.h"
#include "workstation_setup/SelUserNameForm.h"
#include "workstation_setup/WorkstationMessages.h"
#include "platform/gui/FormFonts.h"

#include <QSignalBlocker>

ServDirForm::ServDirForm(InstallState& state, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::ServDirForm>()), state_(state), owner_(owner)
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->InstallDirBut, &QPushButton::clicked, this, &ServDirForm::InstallDirBut_Click);
    connect(ui->CancelBut, &QPushButton::clicked, this, &ServDirForm::CancelBut_Click);
    if (owner)
        CentreOver(owner, this);
    connect(ui->DriveBox, &DriveListBox::Change, this, &ServDirForm::DriveBox_Change);
    state_.SelectedDrive = ui->DriveBox->drive();
    state_.ServerAccepted = false;
}

ServDirForm::~ServDirForm() = default;

void ServDirForm::DriveBox_Change()
{
    const Result<void> allowed = ServerDriveAllowed(ui->DriveBox->drive());
    if (allowed.ok())
        return;
    ShowDriveRefusal(allowed.error());
    // Keeps setDrive from raising Change, which would run this check again on the restored drive.
    const QSignalBlocker quiet(ui->DriveBox);
    ui->DriveBox->setDrive(state_.SelectedDrive);
}

void ServDirForm::InstallDirBut_Click()
{
    if (const Result<void> submitted =
            SubmitServerDir(state_, ui->DriveBox->drive(), ui->ToDir->text());
        !submitted.ok()) {
        ShowSetupFailure(submitted.error());
        // Only a failure that ends the setup closes the dialog; after others the directory can be
        // corrected and submitted again.
        if (state_.SetupEnded)
            QDialog::reject();
        return;
    }
    SelUserNameForm selection(state_, owner_ ? owner_ : this);
    selection.exec();
    // Cancelling the selection clears UserChosen, so unless SetupEnded is set this dialog stays
    // for another directory.
    if (state_.UserChosen || state_.SetupEnded)
        QDialog::accept();
}

void ServDirForm::CancelBut_Click()
{
    state_.ServerAccepted = false;
    QDialog::reject();
}

void ServDirForm::reject() { CancelBut_Click(); }
