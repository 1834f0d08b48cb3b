#pragma once
// The main window: the full-screen title with the three actions.
#include "platform/ThreeD.h"
#include "platform/Ui.h"
#include "server_setup/SetupState.h"

#include <QWidget>

#include "ui_MainInstallForm.h"

class MainInstallForm : public QWidget {
    Q_OBJECT
public:
    explicit MainInstallForm(SetupState& state, QWidget* parent = nullptr);
    Ui::MainInstallForm ui;

    void InstallBut_Click();
    void AdminBut_Click();
    void ExitBut_Click();

private:
    SetupState& state_;
};
