#include "server_setup/MainInstallForm.h"

#include "server_setup/AdminForm.h"
#include "server_setup/PathDialogs.h"
#include "server_setup/SetupState.h"
#include "setup_common/SetupRoutines.h"
#include "setup_common/TitleIcons.h"

MainInstallForm::MainInstallForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    ui.setupUi(this);
    ui.Picture1->setPixmap(VantaTitleIcon());
    ui.Picture2->setPixmap(MessageTitleIcon());
    connect(ui.InstallBut, &QPushButton::clicked, this, &MainInstallForm::InstallBut_Click);
    connect(ui.AdminBut, &QPushButton::clicked, this, &MainInstallForm::AdminBut_Click);
    connect(ui.ExitBut, &QPushButton::clicked, this, &MainInstallForm::ExitBut_Click);
    FirstInstallDone = false;
    ShowTitleScreen(this, QStringLiteral("Server Setup"));
}

void MainInstallForm::InstallBut_Click()
{
    {
        InstallForm install(this);
        install.exec();
    }
    // The directory was just created: the administration does not ask for it again.
    if (FirstInstallDone)
        AdminBut_Click();
}

void MainInstallForm::AdminBut_Click()
{
    if (!FirstInstallDone) {
        InsadminForm locate(this);
        locate.exec();
    }
    if (PathAccepted) {
        AdminForm admin(this);
        if (admin.opened())
            admin.exec();
    }
}

void MainInstallForm::ExitBut_Click()
{
    close();
}
