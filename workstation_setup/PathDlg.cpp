/*
 * Asks one path question in a modal dialog and hands back the path and the button used. The click
 * handlers leave the result in the outPath and outButton widgets, which AskPath reads after exec
 * returns. Continue closes the dialog only when CheckPathEntry accepts the entry; Exit and Escape
 * both end in Command2_Click.
 */
#include "workstation_setup/PathDlg.h"

#include "ui_PathDlg.h"

#include "common/Utilities.h"
#include "common/gui/WindowPlacement.h"
#include "platform/Ui.h"
#include "workstation_setup/EntryChecks.h"
#include "common/gui/ProgramIcon.h"
#include "platform/gui/FormFonts.h"

using namespace platform;

PathDlg::PathDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::PathDlg>())
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    // Fixed single border without a control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    ui->Image1->setPixmap(ProgramIconPixmap(32));
    // Preset, so the answer reads as exit until an entry has been accepted.
    ui->outButton->setText(QStringLiteral("exit"));
    connect(ui->Command1, &QPushButton::clicked, this, &PathDlg::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &PathDlg::Command2_Click);
    if (owner)
        CentreOver(owner, this);
}

PathDlg::~PathDlg() = default;

void PathDlg::Command1_Click()
{
    QString path;
    if (CheckPathEntry(ui->Text1->text(), ui->inDrive->text(), ui->Label2->text(), windowTitle(),
                       path)) {
        ui->outPath->setText(path);
        ui->outButton->setText(QStringLiteral("continue"));
        hide();
        QDialog::accept();
        return;
    }
    // The refused text stays, selected, so that typing replaces it.
    ui->Text1->setFocus();
    ui->Text1->selectAll();
}

void PathDlg::Command2_Click()
{
    ui->outButton->setText(QStringLiteral("exit"));
    hide();
    // The qualified call is needed: PathDlg::reject leads back here, so a plain reject() would
    // recurse without end.
    QDialog::reject();
}

void PathDlg::reject() { Command2_Click(); }

void PreparePathDlg(PathDlg& dlg, const QString& caption, const QString& prompt,
                    const QString& fieldLabel, const QString& defaultDrive,
                    const QString& defaultPath)
{
    Ui::PathDlg* f = dlg.form();
    dlg.setWindowTitle(caption);
    f->Label1->setText(prompt);
    // More than a caption: CheckPathEntry compares this label with "INSTALL FROM:" to decide
    // whether the directory must be an installation kit.
    f->Label2->setText(fieldLabel);
    f->inDrive->setText(defaultDrive);
    f->Text1->setText(defaultPath);
    f->Text1->selectAll();
    f->Text1->setFocus();
}

void AskPath(QWidget* owner, const QString& caption, const QString& prompt,
             const QString& fieldLabel, const QString& defaultDrive, const QString& defaultPath,
             QString& path, QString& button)
{
    UserInterface().SetMousePointer(Pointer::Hourglass);
    PathDlg dlg(owner);
    PreparePathDlg(dlg, caption, prompt, fieldLabel, defaultDrive, defaultPath);
    UserInterface().SetMousePointer(Pointer::Default);
    dlg.exec();
    // Read while the dialog object still exists. outPath is filled only on Continue, so callers
    // should look at the button before using the path.
    path = dlg.form()->outPath->text();
    button = dlg.form()->outButton->text();
}
