/*
 * Asks one path question modally and returns an answer only if the entry passed its check. AskPath
 * builds the dialog from a PathQuestion, runs it and copies the answer out. Continue sends the
 * text through CheckPathEntry and stores the path that comes back, while a refusal leaves the
 * dialog open for correction.
 */
#include "workstation_setup/PathDlg.h"

#include "ui_PathDlg.h"

#include "common/gui/ProgramIcon.h"
#include "common/gui/WindowPlacement.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/FormFonts.h"
#include "workstation_setup/EntryChecks.h"
#include "workstation_setup/WorkstationMessages.h"

using namespace platform;

PathDlg::PathDlg(const PathQuestion& question, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::PathDlg>()), defaultDrive_(question.defaultDrive)
{
    ui->setupUi(this);
    platform::UseInstalledFamilies(this);
    // Fixed single border without a control box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    ui->Image1->setPixmap(ProgramIconPixmap(32));
    connect(ui->Command1, &QPushButton::clicked, this, &PathDlg::Command1_Click);
    connect(ui->Command2, &QPushButton::clicked, this, &PathDlg::Command2_Click);
    if (owner)
        CentreOver(owner, this);
    setWindowTitle(question.caption);
    ui->Label1->setText(question.prompt);
    ui->Label2->setText(question.fieldLabel);
    ui->Text1->setText(question.defaultPath);
    ui->Text1->selectAll();
    ui->Text1->setFocus();
}

// Defaulted here, where ui_PathDlg.h makes Ui::PathDlg complete; unique_ptr cannot delete the type
// that PathDlg.h only forward-declares.
PathDlg::~PathDlg() = default;

void PathDlg::Command1_Click()
{
    const Result<QString> path =
        CheckPathEntry(ui->Text1->text(), defaultDrive_, ui->Label2->text());
    if (path.ok()) {
        answer_ = path.value();
        hide();
        QDialog::accept();
        return;
    }
    ShowPathFailure(path.error(), windowTitle());
    ui->Text1->setFocus();
    ui->Text1->selectAll();
}

void PathDlg::Command2_Click()
{
    answer_.reset();
    hide();
    // Qualified because the virtual reject() calls this slot: an unqualified call would recurse
    // without end.
    QDialog::reject();
}

void PathDlg::reject() { Command2_Click(); }

std::optional<QString> AskPath(QWidget* owner, const PathQuestion& question)
{
    UserInterface().SetMousePointer(Pointer::Hourglass);
    PathDlg dlg(question, owner);
    // exec blocks until the dialog closes, so the hourglass has to go before it.
    UserInterface().SetMousePointer(Pointer::Default);
    dlg.exec();
    return dlg.answer();
}
