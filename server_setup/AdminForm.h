#pragma once
// The user administration window over UserAdministration.
#include "server_setup/UserAdministration.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AdminForm;
}

class AdminForm : public QDialog {
    Q_OBJECT
public:
    // Loads the users of the server directory serverPath; see opened().
    AdminForm(QWidget* mainWindow, const QString& serverPath);
    ~AdminForm() override;

    // False when the data files could not be opened or read (reported): do not show it.
    bool opened() const { return opened_; }

public slots:
    void UserAddBut_Click();
    void UserDelBut_Click();
    void UserCloseBut_Click();

private:
    void ShowLists(int selected);
    // A button's new status line (empty: it stays).
    void ShowStatus(const Result<QString>& outcome);

    std::unique_ptr<Ui::AdminForm> ui;
    UserAdministration admin_;
    bool opened_ = false;
};
