#pragma once
// The installation's main window: the full-screen title with Exit Setup and Continue.
#include "workstation_setup/InstallFlow.h"
#include "workstation_setup/InstallState.h"

#include <QWidget>
#include <memory>

namespace Ui {
class UserInstallForm;
}

class UserInstallForm : public QWidget {
    Q_OBJECT
public:
    explicit UserInstallForm(InstallState& state, QWidget* parent = nullptr);
    ~UserInstallForm() override;
    Ui::UserInstallForm* form() const { return ui.get(); }

    void Form_Load();  // the title screen
    void ExitBut_Click();
    void ContinueBut_Click();

    int exitStatus() const { return exitStatus_; }

signals:
    void Finished(int status);  // the program ends with this status

private:
    void End(int status);
    std::unique_ptr<Ui::UserInstallForm> ui;
    InstallState& state_;
    int exitStatus_ = 0;
};

// The windows as the installation's questions.
class WindowDialogs : public InstallDialogs {
public:
    explicit WindowDialogs(QWidget* owner) : owner_(owner) {}
    void AskPath(const QString& caption, const QString& prompt, const QString& fieldLabel,
                 const QString& defaultDrive, const QString& defaultPath, QString& path,
                 QString& button) override;
    void AskServerDir(InstallState& state) override;
    bool AskUserAgain(InstallState& state) override;
    std::unique_ptr<CopyProgress> CopyProgressWindow() override;

private:
    QWidget* owner_;
};
