#include "client/HistoryPrint.h"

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
            if (!first)
                p.NewLine().Print(QString(60, QLatin1Char('-'))).NewLine();
            first = false;
            p.NewLine();
            p.Tab(20).Print(History::TypeHeading(f.typeCode)).NewLine();
            p.Tab(20)
                .Print((e.outgoing ? QStringLiteral("Sent ") : QStringLiteral("Received "))
                       + History::ListedTime(e.at) + QStringLiteral(" (") + History::StateText(e)
                       + QLatin1Char(')'))
                .NewLine();
            p.NewLine();
            p.Print(QStringLiteral("To   : ")).Print(f.to.trimmed()).NewLine();
            p.Print(QStringLiteral("From: ")).Print(f.from).NewLine();
            p.Print(QStringLiteral("Tel  : "))
                .Print(f.telephone)
                .Comma()
                .Tab(30)
                .Print(QStringLiteral("Ext  : "))
                .Print(f.extension)
                .NewLine();
            p.Print(QStringLiteral("Date:"))
                .Print(f.date)
                .Comma()
                .Tab(30)
                .Print(QStringLiteral("Time:"))
                .Print(f.time)
                .NewLine();
            if (!f.takenBy.isEmpty())
                p.Print(QStringLiteral("Taken By :")).Print(f.takenBy).NewLine();
            p.Print(QStringLiteral("Message :")).NewLine();
            p.NewLine();
            p.Print(f.text).NewLine();
        }
        p.EndDoc();
    } catch (const RunError&) {
        p.KillDoc();
        throw;
    }
}
