/*
 * Prints a note line by line through chained printer calls, whose order is the order on paper. It
 * neither begins nor ends the document, so a caller can add to it.
 */
#include "common/gui/NotePage.h"

#include "platform/gui/Printer.h"

void PrintNotePage(platform::PrinterObject& p, const NotePage& page)
{
    p.Tab(20).Print(page.heading).NewLine();
    p.Tab(page.subheadingTab).Print(page.subheading).NewLine();
    p.NewLine();
    p.Print(page.toLabel).Print(page.to).NewLine();
    p.Print(page.fromLabel).Print(page.from).NewLine();
    p.Print(page.telLabel)
        .Print(page.tel)
        .Comma()
        .Tab(30)
        .Print(page.extLabel)
        .Print(page.ext)
        .NewLine();
    p.Print(page.dateLabel)
        .Print(page.date)
        .Comma()
        .Tab(30)
        .Print(page.timeLabel)
        .Print(page.time)
        .NewLine();
    // Without a value the label goes too, and the message moves up a line.
    if (!page.taken.isEmpty())
        p.Print(page.takenLabel).Print(page.taken).NewLine();
    p.Print(page.messageLabel).NewLine();
    p.NewLine();
    p.Print(page.message).NewLine();
}
