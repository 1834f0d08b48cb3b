#pragma once
// The path question of the installation: where the installation files are, where to install.
#include <QDialog>
#include <memory>

namespace Ui {
class PathDlg;
}

class PathDlg : public QDialog {
    Q_OBJECT
public:
    // Loading centres the dialog over owner (UserInstallForm).
    explicit PathDlg(QWidget* owner = nullptr);
    ~PathDlg() override;
    Ui::PathDlg* form() const { return ui.get(); }

    void Command1_Click();  // Continue
    void Command2_Click();  // Exit Setup

    void reject() override;  // Escape counts as Exit Setup

private:
    std::unique_ptr<Ui::PathDlg> ui;
};

// Shows PathDlg modally with the caption, prompt, field label, default drive and default path;
// returns the accepted path and the button used ("continue" or "exit").
void AskPath(QWidget* owner, const QString& caption, const QString& prompt,
             const QString& fieldLabel, const QString& defaultDrive, const QString& defaultPath,
             QString& path, QString& button);

// Fills the dialog for one question without showing it (AskPath's loading step).
void PreparePathDlg(PathDlg& dlg, const QString& caption, const QString& prompt,
                    const QString& fieldLabel, const QString& defaultDrive,
                    const QString& defaultPath);
