#pragma once
// The server directory of the installation, and from it the choice of the user.
#include "workstation_setup/InstallState.h"

#include <QDialog>
#include <memory>

namespace Ui {
class ServDirForm;
}

class ServDirForm : public QDialog {
    Q_OBJECT
public:
    // Loading centres the dialog over owner, fills the drive list and clears ServerAccepted.
    explicit ServDirForm(InstallState& state, QWidget* owner = nullptr);
    ~ServDirForm() override;

public slots:
    void DriveBox_Change();
    void InstallDirBut_Click();
    void CancelBut_Click();

    void reject() override;  // Escape and the close box count as Exit SetUp

private:
    std::unique_ptr<Ui::ServDirForm> ui;
    InstallState& state_;
    QWidget* owner_;
};
