/*
 * Prints history entries as notes, one below the other, in a single print job. Each entry is
 * copied into a NotePage of labels and values, which PrintNotePage lays out. The job is finished
 * once, after the last entry.
 */
#include "client/HistoryPrint.h"

#include "common/gui/NotePage.h"
#include "history/HistoryListing.h"
#include "platform/gui/Printer.h"
#include "platform/runtime/RunError.h"

using namespace platform;

void PrintHistoryEntries(const QList<HistoryEntry>& entries)
{
    PrinterObject& p = Printer();
    try {
        bool first = true;
        for (const HistoryEntry& e : entries) {
            const MessageFields& f = e.fields;
            // The divider of 60 hyphens goes between entries, so neither the first nor the last
            // has one at its outer side.
            if (!first)
                p.NewLine().Print(QString(60, QLatin1Char('-'))).NewLine();
            first = false;
            p.NewLine();
            NotePage page;
            page.heading = History::TypeHeading(f.typeCode);
            // Time and state come from the history entry; the record's own date and time fields
            // are printed separately below.
            page.subheading = (e.outgoing ? QStringLiteral("Sent ") : QStringLiteral("Received "))
                              + History::ListedTime(e.at) + QStringLiteral(" (")
                              + History::StateText(e) + QLatin1Char(')');
            page.subheadingTab = 20;
            page.toLabel = QStringLiteral("To   : ");
            page.to = f.to.trimmed();
            page.fromLabel = QStringLiteral("From: ");
            page.from = f.from;
            page.telLabel = QStringLiteral("Tel  : ");
            page.tel = f.telephone;
            page.extLabel = QStringLiteral("Ext  : ");
            page.ext = f.extension;
            page.dateLabel = QStringLiteral("Date:");
            page.date = f.date;
            page.timeLabel = QStringLiteral("Time:");
            page.time = f.time;
            page.takenLabel = QStringLiteral("Taken By :");
            page.taken = f.takenBy;
            page.messageLabel = QStringLiteral("Message :");
            page.message = f.text;
            PrintNotePage(p, page);
        }
        p.EndDoc();
    } catch (const RunError&) {
        // The job is dropped before the error goes on to the caller, which shows its text and then
        // offers a PDF.
        p.KillDoc();
        throw;
    }
}
