#pragma once
// Where no printer is installed, a page that could not be printed can be saved as a PDF file of
// what the printer would have got. The note viewer and the client's History window offer it in
// their own words.
#include <QString>

class QWidget;

namespace platform {

struct PdfOffer {
    QString question;   // the yes/no box's text
    QString title;      // its title
    QString caption;    // the save dialog's
    QString suggested;  // the file the dialog starts at (SuggestedSavePath)
};

// After a failed EndDoc that found no printer installed (LastFoundNoPrinter): asks `offer`'s
// question, then where to save, and writes the printer's last page there as PDF. Nothing
// after any other failure, a No or a cancelled dialog. Throws RunError as
// WriteLastDocumentAsPdf does (75 the file cannot be written).
void OfferLastPageAsPdf(QWidget* parent, const PdfOffer& offer);

}  // namespace platform
