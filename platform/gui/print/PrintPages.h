#pragma once
// The printing module: the printer object's pages rendered with Qt's print support. It is a
// module of its own, opened at the first print, so that a program that may print (every note)
// does not load the print libraries at its start.
#include <QString>
#include <QStringList>

namespace platform {

// The module's file, beside the program (the kit, a build) or in the installed library folder.
inline constexpr char PrintModuleFile[] = "vantamsg-print.module";
inline constexpr char PrintPagesSymbol[] = "VantaMsgPrintPages";
// The detail of error 68 when no default printer is installed (not a printer that failed).
inline constexpr char NoDefaultPrinterDetail[] = "no default printer";

// Renders `lines` in a fixed-pitch font, cut to the page width, on the default printer; into the
// PDF file `pdfFile` instead when it is not empty. 0 when printed, else the run-time error
// number (68 no printer, 75 the file cannot be written, 57 output failed) with `detail`.
using PrintPagesFunction = int (*)(const QStringList& lines, const QString& pdfFile,
                                   QString& detail);

}  // namespace platform
