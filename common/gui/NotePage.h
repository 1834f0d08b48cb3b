#pragma once
// A note as the printer gets it: its heading lines, then each field after its label, as the
// note window shows them. The note window prints its own labels; the History window prints an
// entry of the history in the same layout.
#include <QString>

namespace platform {
class PrinterObject;
}

struct NotePage {
    QString heading;     // at column 20
    QString subheading;  // at column `subheadingTab`
    int subheadingTab = 22;
    QString toLabel, to, fromLabel, from;
    QString telLabel, tel, extLabel, ext;  // one line, the extension at column 30
    QString dateLabel, date, timeLabel, time;
    QString takenLabel, taken;  // its line only when `taken` is not empty
    QString messageLabel, message;
};

// Prints the page's lines from the heading on; the caller begins and ends the document.
void PrintNotePage(platform::PrinterObject& p, const NotePage& page);
