#pragma once
// History entries on the printer, each as its note prints: the heading, the fields and the
// text, with when it was received or sent and its state.
#include "history/HistoryTypes.h"

#include <QList>

// The History window's offer where no printer is installed (OfferLastPageAsPdf).
inline constexpr char SaveHistoryAsPdfQuestion[] = "Save the entries as a PDF file instead?";

// One after another on one print job of the platform's printer. Throws RunError as the
// printer's EndDoc does; nothing is printed then.
void PrintHistoryEntries(const QList<HistoryEntry>& entries);
