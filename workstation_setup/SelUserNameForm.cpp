/*
 * Lets the user pick one name from the table already loaded in InstallState. The constructor fills
 * the list, OK hands the line and its text to SelectUser, and Cancel or Escape clears UserChosen.
 * Callers read the outcome from the shared state, which must outlive the dialog.
 */
#include "workstation_setup/SelUserNameForm.h"

#include "ui_SelUserNameForm.h"

#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "workstation_setup/UserList.h"
#include "workstation_setup/WorkstationMessages.h"
#include "platform/gui/FormFonts.h"

namespace {

// Every UserTable entry's name, in order; nothing is chosen yet.
void FillUserCombo(QComboBox* combo, const InstallState& state)
{
    combo->addItems(UserListNames(state));
    // Qt selects the first line when items enter an empty combo box; -1 undoes that, so OK without
    // a choice is refused by SelectUser.
    combo->setCurrentIndex(-1);
}

}  // namespace

SelUserNameForm::SelUserNameForm(InstallState& state, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::SelUserNameForm>()), state_(state)
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint);
    connect(ui->SelOkBut, &QPushButton::clicked, this, &SelUserNameForm::SelOkBut_Click);
    connect(ui->SelCancelBut, &QPushButton::clicked, this, &SelUserNameForm::SelCancelBut_Click);
    if (owner)
        CentreOver(owner, this);
    FillUserCombo(ui->UserNameCombo, state_);
}

SelUserNameForm::~SelUserNameForm() = default;

void SelUserNameForm::SelOkBut_Click()
{
    const Result<void> chosen =
        SelectUser(state_, ui->UserNameCombo->currentIndex(), ui->UserNameCombo->currentText());
    // A refused name leaves the dialog open for another choice.
    if (chosen.ok())
        QDialog::accept();
    else
        ShowSetupFailure(chosen.error());
}

void SelUserNameForm::SelCancelBut_Click()
{
    state_.UserChosen = false;
    QDialog::reject();
}

void SelUserNameForm::reject() { SelCancelBut_Click(); }
