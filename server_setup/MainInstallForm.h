#pragma once
// The main window: the full-screen title with the three actions.
#include "server_setup/SetupState.h"

#include <QWidget>
#include <memory>

namespace Ui {
class MainInstallForm;
}

class MainInstallForm : public QWidget {
    Q_OBJECT
public:
    explicit MainInstallForm(SetupState& state, QWidget* parent = nullptr);
    ~MainInstallForm() override;

public slots:
    void InstallBut_Click();
    void AdminBut_Click();
    void ExitBut_Click();

private:
    // Must outlive this window.
    SetupState& state_;
    std::unique_ptr<Ui::MainInstallForm> ui;
};
