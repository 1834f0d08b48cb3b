#pragma once
// The choice of the workstation's user among the server's users.
#include "workstation_setup/InstallState.h"

#include <QDialog>
#include <memory>

namespace Ui {
class SelUserNameForm;
}

class SelUserNameForm : public QDialog {
    Q_OBJECT
public:
    // Loading centres the dialog over owner and fills the list from UserTable.
    explicit SelUserNameForm(InstallState& state, QWidget* owner = nullptr);
    ~SelUserNameForm() override;

public slots:
    void SelOkBut_Click();
    void SelCancelBut_Click();

    void reject() override;  // Escape counts as Cancel

private:
    std::unique_ptr<Ui::SelUserNameForm> ui;
    InstallState& state_;
};
