#include "viewer/PrintNote.h"

#include "viewer/ViewerMessages.h"
#include "viewer/vesk.h"

#include "platform/Printer.h"
#include "platform/RunError.h"
#include "ui_vesk.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace platform;

void PrintNote(vesk& note)
{
    note.setCursor(Qt::WaitCursor);
    PrinterObject& p = Printer();
    try {
        p.NewLine();
        p.NewLine();
        p.Tab(20).Print(note.form()->HeaderLabel->text()).NewLine();
        p.Tab(22).Print(note.form()->Label2->text()).NewLine();
        p.NewLine();
        p.Print(note.form()->tolab->text()).Print(note.form()->ToField->text()).NewLine();
        p.Print(note.form()->fromlab->text()).Print(note.form()->FromField->text()).NewLine();
        p.Print(note.form()->tellab->text()).Print(note.form()->InTel->text()).Comma().Tab(30)
            .Print(note.form()->extlab->text()).Print(note.form()->inext->text()).NewLine();
        p.Print(note.form()->datelab->text()).Print(note.form()->DateField->text()).Comma().Tab(30)
            .Print(note.form()->timelab->text()).Print(note.form()->TimeField->text()).NewLine();
        if (!note.form()->TakenField->text().isEmpty())
            p.Print(note.form()->takenlab->text()).Print(note.form()->TakenField->text()).NewLine();
        p.Print(note.form()->messlab->text()).NewLine();
        p.NewLine();
        p.Print(note.form()->messbox->toPlainText()).NewLine();
        p.EndDoc();
    } catch (const RunError& e) {
        p.KillDoc();
        note.unsetCursor();
        ShowViewerMessage(e.text());
        return;
    }
    note.unsetCursor();
}
