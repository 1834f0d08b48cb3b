#include "viewer/PrintNote.h"

#include "viewer/ViewerMessages.h"
#include "viewer/vesk.h"

#include "platform/Printer.h"
#include "platform/RunError.h"

#include <QLabel>
#include <QPlainTextEdit>

void PrintNote(vesk& note)
{
    note.setCursor(Qt::WaitCursor);
    PrinterObject& p = Printer();
    try {
        p.NewLine();
        p.NewLine();
        p.Tab(20).Print(note.HeaderLabel->text()).NewLine();
        p.Tab(22).Print(note.Label2->text()).NewLine();
        p.NewLine();
        p.Print(note.tolab->text()).Print(note.ToField->text()).NewLine();
        p.Print(note.fromlab->text()).Print(note.FromField->text()).NewLine();
        p.Print(note.tellab->text()).Print(note.InTel->text()).Comma().Tab(30)
            .Print(note.extlab->text()).Print(note.inext->text()).NewLine();
        p.Print(note.datelab->text()).Print(note.DateField->text()).Comma().Tab(30)
            .Print(note.timelab->text()).Print(note.TimeField->text()).NewLine();
        if (!note.TakenField->text().isEmpty())
            p.Print(note.takenlab->text()).Print(note.TakenField->text()).NewLine();
        p.Print(note.messlab->text()).NewLine();
        p.NewLine();
        p.Print(note.messbox->toPlainText()).NewLine();
        p.EndDoc();
    } catch (const RunError& e) {
        p.KillDoc();
        note.unsetCursor();
        ShowViewerMessage(e.text());
        return;
    }
    note.unsetCursor();
}
