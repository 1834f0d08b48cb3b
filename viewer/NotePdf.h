#pragma once
// Where no printer is installed, a note that could not be printed can be saved as a PDF file of
// the page the printer would have got.
#include <QString>

class QWidget;

inline constexpr char SaveAsPdfQuestion[] = "Save the note as a PDF file instead?";
inline constexpr char SaveAsPdfTitle[] = "Print";

// The file the save dialog suggests: "Note " + the note's number + ".pdf" in the person's
// documents folder, or in the home folder when there is none.
QString SuggestedPdfPath(const QString& noteNumber);

// After a print that found no printer installed: asks whether to save the printer's last page
// as PDF, then where (the file dialog), and writes it (OfferLastPageAsPdf). A failure to write
// is reported with the run time's text; declining writes nothing.
void OfferNoteAsPdf(QWidget* parent, const QString& noteNumber);
