/*
 * Copies the labels and fields as they stand on the form to the printer object, line by line, and
 * ends the job with EndDoc. A RunError from any of these steps lands in one handler, which drops
 * the job and shows the error's text.
 */
#include "viewer/PrintNote.h"

#include "viewer/ViewerMessages.h"
#include "viewer/vesk.h"

#include "platform/gui/Printer.h"
#include "platform/RunError.h"
#include "ui_vesk.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace platform;

void PrintNote(vesk& note)
{
    const Ui::vesk& form = *note.form();
    // Both ways out, the handler and the normal end, have to undo this, or the note keeps the wait
    // cursor.
    note.setCursor(Qt::WaitCursor);
    PrinterObject& p = Printer();
    try {
        p.NewLine();
        p.NewLine();
        p.Tab(20).Print(form.HeaderLabel->text()).NewLine();
        p.Tab(22).Print(form.Label2->text()).NewLine();
        p.NewLine();
        p.Print(form.tolab->text()).Print(form.ToField->text()).NewLine();
        p.Print(form.fromlab->text()).Print(form.FromField->text()).NewLine();
        p.Print(form.tellab->text())
            .Print(form.InTel->text())
            .Comma()
            .Tab(30)
            .Print(form.extlab->text())
            .Print(form.inext->text())
            .NewLine();
        p.Print(form.datelab->text())
            .Print(form.DateField->text())
            .Comma()
            .Tab(30)
            .Print(form.timelab->text())
            .Print(form.TimeField->text())
            .NewLine();
        // Without a name the whole line is left out, label included, so no bare label or blank
        // line is printed.
        if (!form.TakenField->text().isEmpty())
            p.Print(form.takenlab->text()).Print(form.TakenField->text()).NewLine();
        p.Print(form.messlab->text()).NewLine();
        p.NewLine();
        p.Print(form.messbox->toPlainText()).NewLine();
        p.EndDoc();
    } catch (const RunError& e) {
        // The job is abandoned rather than ended with EndDoc. The cursor is put back before the
        // message, as the box waits for its OK.
        p.KillDoc();
        note.unsetCursor();
        ShowViewerMessage(e.text());
        return;
    }
    note.unsetCursor();
}
