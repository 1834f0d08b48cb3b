/*
 * Runs the title window and starts its two paths, installing a new server directory or
 * administering an existing one. Both open modal dialogs that report back through the flags of the
 * shared SetupState, and a successful installation leads straight on to the administration.
 */
#include "server_setup/MainInstallForm.h"

#include "server_setup/AdminForm.h"
#include "server_setup/PathDialogs.h"
#include "setup_common/TitleScreen.h"
#include "setup_common/TitleIcons.h"
#include "platform/gui/FormFonts.h"
#include "ui_MainInstallForm.h"

MainInstallForm::MainInstallForm(SetupState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), state_(state),
      ui(std::make_unique<Ui::MainInstallForm>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    ui->Picture1->setPixmap(VantaTitleIcon());
    ui->Picture2->setPixmap(MessageTitleIcon());
    connect(ui->InstallBut, &QPushButton::clicked, this, &MainInstallForm::InstallBut_Click);
    connect(ui->AdminBut, &QPushButton::clicked, this, &MainInstallForm::AdminBut_Click);
    connect(ui->ExitBut, &QPushButton::clicked, this, &MainInstallForm::ExitBut_Click);
    // Cleared so that the first use of the administration asks for the directory.
    state_.FirstInstallDone = false;
    ShowTitleScreen(this, QStringLiteral("Server Setup"));
}

MainInstallForm::~MainInstallForm() = default;

void MainInstallForm::InstallBut_Click()
{
    {
        // The inner scope destroys this dialog before the administration opens.
        InstallForm install(this, state_);
        install.exec();
    }
    // The directory was just created: the administration does not ask for it again.
    if (state_.FirstInstallDone)
        AdminBut_Click();
}

void MainInstallForm::AdminBut_Click()
{
    if (!state_.FirstInstallDone) {
        InsadminForm locate(this, state_);
        locate.exec();
    }
    // A cancelled path dialog leaves PathAccepted false, so no AdminForm is made; one that reports
    // it did not open is not run.
    if (state_.PathAccepted) {
        AdminForm admin(this, state_.ServerPath);
        if (admin.opened())
            admin.exec();
    }
}

void MainInstallForm::ExitBut_Click() { close(); }
