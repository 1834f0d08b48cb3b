/*
 * Connects the window's buttons to the shared add and delete routines and shows their outcome. The
 * constructor opens the user data once and keeps the result in opened_; each click then works on
 * the same admin_, puts the returned text in the status line and refills the lists from it where
 * needed.
 */
#include "server_setup/AdminForm.h"

#include "common/Utilities.h"
#include "server_setup/AdminButtons.h"
#include "setup_common/SetupMessages.h"
#include "common/gui/WindowPlacement.h"
#include "platform/gui/FormFonts.h"
#include "ui_AdminForm.h"

AdminForm::AdminForm(QWidget* mainWindow, const QString& serverPath)
    : QDialog(mainWindow), ui(std::make_unique<Ui::AdminForm>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    if (mainWindow)
        CentreOver(mainWindow, this);
    connect(ui->UserAddBut, &QPushButton::clicked, this, &AdminForm::UserAddBut_Click);
    connect(ui->UserDelBut, &QPushButton::clicked, this, &AdminForm::UserDelBut_Click);
    connect(ui->UserCloseBut, &QPushButton::clicked, this, &AdminForm::UserCloseBut_Click);
    const Result<void> opened = admin_.Open(serverPath);
    opened_ = opened.ok();
    if (!opened_)
        ShowInstallationError(opened.error());
    ShowLists(-1);
}

AdminForm::~AdminForm() = default;

void AdminForm::ShowLists(int selected)
{
    ui->DeleteUserName->clear();
    ui->DeleteUserName->addItems(admin_.DeleteUserName);
    // The selection is restored by position, not by name. With 3 entries, index 3 is out of range
    // and selects nothing; -1 passes through as no selection.
    ui->DeleteUserName->setCurrentIndex(selected < ui->DeleteUserName->count() ? selected : -1);
    ui->ArrayPointers->clear();
    ui->ArrayPointers->addItems(admin_.ArrayPointers);
}

void AdminForm::ShowStatus(const Result<QString>& outcome)
{
    const QString line = outcome.ok() ? outcome.value() : outcome.error().text;
    if (!line.isEmpty())
        ui->statusline->setCaption(line);
}

void AdminForm::UserAddBut_Click()
{
    // Read before ShowLists, whose clear() loses the current index.
    const int selected = ui->DeleteUserName->currentIndex();
    ShowStatus(UserAddBut(admin_, ui->AddUserName->text()));
    ShowLists(selected);  // with the users added elsewhere meanwhile, also when this add failed
    ui->AddUserName->setFocus();
    ui->AddUserName->selectAll();
}

void AdminForm::UserDelBut_Click()
{
    const int selected = ui->DeleteUserName->currentIndex();
    const Result<QString> outcome = UserDelBut(admin_, selected);
    ShowStatus(outcome);
    // After a refusal or a No the list stays as it is, with the entry still selected; after a
    // delete the old index would point at another user, so nothing is selected.
    if (outcome.ok())
        ShowLists(-1);
}

void AdminForm::UserCloseBut_Click() { accept(); }
