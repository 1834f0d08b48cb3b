#pragma once
// The path question of the installation: where the installation files are, where to install.
#include "workstation_setup/InstallFlow.h"

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class PathDlg;
}

class PathDlg : public QDialog {
    Q_OBJECT
public:
    // Loading shows the question (its caption, prompt, field label and default path, all of it
    // selected) and centres the dialog over owner (UserInstallForm).
    explicit PathDlg(const PathQuestion& question, QWidget* owner = nullptr);
    ~PathDlg() override;

    // The accepted path after Continue; none after Exit Setup or before a path was accepted.
    const std::optional<QString>& answer() const { return answer_; }

public slots:
    void Command1_Click();   // Continue
    void Command2_Click();   // Exit Setup
    void reject() override;  // Escape counts as Exit Setup

private:
    std::unique_ptr<Ui::PathDlg> ui;
    QString defaultDrive_;
    std::optional<QString> answer_;
};

// Shows PathDlg modally with the question; the accepted path, none for Exit Setup.
std::optional<QString> AskPath(QWidget* owner, const PathQuestion& question);
