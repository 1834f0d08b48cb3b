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

    void Form_Load();  // the title screen

    int exitStatus() const { return exitStatus_; }

public slots:
    void ExitBut_Click();
    void ContinueBut_Click();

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
    std::optional<QString> AskPath(const PathQuestion& question) override;
    void AskServerDir(InstallState& state) override;
    bool AskUserAgain(InstallState& state) override;
    std::unique_ptr<CopyProgress> CopyProgressWindow() override;

private:
    QWidget* owner_;
};
