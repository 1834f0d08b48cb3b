#pragma once
// The run time's printer object: items joined (";") or moved to the next 14-column zone (","),
// a tab to a column, new lines, end of document. Rendered in a fixed-pitch font and sent to the
// default printer; when VANTAMSG_PRINT_FILE names a file the page is written there as PDF.
#include <QString>
#include <QStringList>

class PrinterObject {
public:
    PrinterObject& Print(const QString& item);   // at the current column
    PrinterObject& Comma();                      // to the start of the next 14-column zone
    PrinterObject& Tab(int column);              // to column (1-based); next line when past it
    PrinterObject& NewLine();
    void EndDoc();                               // throws RunError on failure; clears the page
    void KillDoc();
    QStringList Lines() const;                   // the page so far
    QStringList LastDocument() const;            // the lines of the last EndDoc
private:
    QStringList lines_{QString()};
    QStringList last_;
};

PrinterObject& Printer();
