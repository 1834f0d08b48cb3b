#pragma once
// The run time's printer object: items joined (";") or moved to the next 14-column zone (","),
// a tab to a column, new lines, end of document. Rendered in a fixed-pitch font and sent to the
// default printer; when VANTAMSG_PRINT_FILE names a file the page is written there as PDF. Where
// no printer is installed, the last page can be written to a PDF file the caller names. The
// rendering is in the printing module (platform/gui/print), opened at the first EndDoc.
#include <QString>
#include <QStringList>

namespace platform {

class PrinterObject {
public:
    PrinterObject& Print(const QString& item);  // at the current column; a line break in the
                                                // item (CR LF, LF, CR) starts a new line
    PrinterObject& Comma();                     // to the start of the next 14-column zone
    PrinterObject& Tab(int column);             // to column (1-based); next line when past it
    PrinterObject& NewLine();
    // Sends the page: throws RunError on failure (68 no printer, no window system or no printing
    // module, 75 the print file cannot be written, 57 output failed). Clears the page either way.
    void EndDoc();
    void KillDoc();  // drops the page
    // The page so far: every finished line, plus the line in progress when it holds anything.
    QStringList Lines() const;
    QStringList LastDocument() const;  // the lines of the last EndDoc (even a failed one)
    // True when the last EndDoc failed because no default printer is installed, so its page can
    // still be written as PDF.
    bool LastFoundNoPrinter() const { return noPrinter_; }
    // Writes the last EndDoc's page into the PDF file `file`, rendered as the printer gets it:
    // throws RunError as EndDoc does (75 the file cannot be written).
    void WriteLastDocumentAsPdf(const QString& file) const;

private:
    QStringList lines_{QString()};
    QStringList last_;
    bool noPrinter_ = false;
};

PrinterObject& Printer();

}  // namespace platform
