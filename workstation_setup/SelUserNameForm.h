#pragma once
// The choice of the workstation's user among the server's users.
#include "workstation_setup/InstallState.h"

#include <QDialog>
#include <memory>

class QComboBox;
namespace Ui {
class SelUserNameForm;
}

class SelUserNameForm : public QDialog {
    Q_OBJECT
public:
    // Loading centres the dialog over owner and fills the list from UserTable.
    explicit SelUserNameForm(InstallState& state, QWidget* owner = nullptr);
    ~SelUserNameForm() override;
    Ui::SelUserNameForm* form() const { return ui.get(); }

    void SelOkBut_Click();
    void SelCancelBut_Click();

    void reject() override;  // Escape counts as Cancel

private:
    std::unique_ptr<Ui::SelUserNameForm> ui;
    InstallState& state_;
};

// Appends the name of every UserTable entry to the list, in order; nothing is chosen yet.
void FillUserCombo(QComboBox* combo, const InstallState& state);
