/*
 * Passes through three checks, each ending the offer quietly: the shared printer's last failure,
 * the answer, and the chosen path.
 */
#include "platform/gui/PdfOffer.h"

#include "platform/gui/FileDialogs.h"
#include "platform/gui/Printer.h"
#include "platform/runtime/Ui.h"

namespace platform {

void OfferLastPageAsPdf(QWidget* parent, const PdfOffer& offer)
{
    if (!Printer().LastFoundNoPrinter())
        return;
    if (MsgBox(offer.question, MB::YesNo | MB::IconQuestion, offer.title) != ID::Yes)
        return;
    const QString file = AskSaveFileName(parent, offer.caption, offer.suggested,
                                         QStringLiteral("PDF files (*.pdf)"));
    // WriteLastDocumentAsPdf throws on an empty path, so a cancelled dialog stops here.
    if (!file.isEmpty())
        Printer().WriteLastDocumentAsPdf(file);
}

}  // namespace platform
