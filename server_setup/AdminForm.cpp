#include "server_setup/AdminForm.h"

#include "common/Utilities.h"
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
    opened_ = admin_.Open(serverPath);
    ShowLists(-1);
}

AdminForm::~AdminForm() = default;

void AdminForm::ShowLists(int selected)
{
    ui->DeleteUserName->clear();
    ui->DeleteUserName->addItems(admin_.DeleteUserName);
    ui->DeleteUserName->setCurrentIndex(selected < ui->DeleteUserName->count() ? selected : -1);
    ui->ArrayPointers->clear();
    ui->ArrayPointers->addItems(admin_.ArrayPointers);
}

void AdminForm::ShowOutcome(const UserAdministration::Outcome& outcome)
{
    if (!outcome.statusLine.isEmpty())
        ui->statusline->setCaption(outcome.statusLine);
}

void AdminForm::UserAddBut_Click()
{
    const int selected = ui->DeleteUserName->currentIndex();
    const auto outcome = admin_.UserAddBut(ui->AddUserName->text());
    ShowOutcome(outcome);
    ShowLists(selected);  // with the users added elsewhere meanwhile, also when this add failed
    ui->AddUserName->setFocus();
    ui->AddUserName->selectAll();
}

void AdminForm::UserDelBut_Click()
{
    const int selected = ui->DeleteUserName->currentIndex();
    const auto outcome = admin_.UserDelBut(selected);
    ShowOutcome(outcome);
    if (outcome.done)
        ShowLists(-1);
}

void AdminForm::UserCloseBut_Click() { accept(); }
