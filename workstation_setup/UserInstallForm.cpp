/*
 * Runs the installation from the title window and supplies the dialogs its flow asks through.
 * Continue calls RunInstallation with a WindowDialogs, which keeps just the owner window; the
 * server and user dialogs write their results into the shared InstallState. Both buttons finish in
 * End, which releases the user list, closes the window and emits Finished with the status.
 */
#include "workstation_setup/UserInstallForm.h"

#include "ui_UserInstallForm.h"

#include "setup_common/StatusDlg.h"
#include "setup_common/TitleScreen.h"
#include "workstation_setup/PathDlg.h"
#include "workstation_setup/SelUserNameForm.h"
#include "workstation_setup/ServDirForm.h"
#include "setup_common/TitleIcons.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"
#include "platform/gui/FormFonts.h"

std::optional<QString> WindowDialogs::AskPath(const PathQuestion& question)
{
    return ::AskPath(owner_, question);
}

void WindowDialogs::AskServerDir(InstallState& state)
{
    ServDirForm dlg(state, owner_);
    dlg.exec();
}

bool WindowDialogs::AskUserAgain(InstallState& state)
{
    // Read afresh from the server, so a name taken since the last read shows its current status.
    if (const Result<void> read = ReadUserList(state); !read.ok()) {
        ShowSetupFailure(read.error());
        return false;
    }
    SelUserNameForm dlg(state, owner_);
    dlg.exec();
    return state.UserChosen;
}

UserInstallForm::UserInstallForm(InstallState& state, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::UserInstallForm>()), state_(state)
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    // No border and no minimise button: the title screen covers the desktop.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    ui->Picture1->setPixmap(VantaTitleIcon());
    ui->Picture2->setPixmap(MessageTitleIcon());
    connect(ui->ExitBut, &QPushButton::clicked, this, &UserInstallForm::ExitBut_Click);
    connect(ui->ContinueBut, &QPushButton::clicked, this, &UserInstallForm::ContinueBut_Click);
    ui->ExitBut->setFocus();
}

// Covers a window destroyed without End; after End the list is already closed and empty, and
// closing it again changes nothing.
UserInstallForm::~UserInstallForm() { CloseUserList(state_); }

void UserInstallForm::Form_Load()
{
    ShowTitleScreen(this, QStringLiteral("User Setup"));
    ui->ExitBut->setFocus();
}

void UserInstallForm::ExitBut_Click() { End(InstallSucceeded); }

void UserInstallForm::ContinueBut_Click()
{
    WindowDialogs dialogs(this);
    End(RunInstallation(state_, dialogs));
}

void UserInstallForm::End(int status)
{
    // Set before Finished is emitted, so a connected slot already finds it in exitStatus().
    exitStatus_ = status;
    CloseUserList(state_);
    close();
    emit Finished(status);
}

std::unique_ptr<CopyProgress> WindowDialogs::CopyProgressWindow() { return StatusWindow(owner_); }
