/*
 * Builds a file name from the note's number and passes it, with the question and titles, to the
 * platform's PDF offer; a RunError thrown there becomes a message instead of travelling on to the
 * caller.
 */
#include "viewer/NotePdf.h"

#include "viewer/ViewerMessages.h"

#include "platform/gui/FileDialogs.h"
#include "platform/gui/PdfOffer.h"
#include "platform/runtime/RunError.h"

using namespace platform;

QString SuggestedPdfPath(const QString& noteNumber)
{
    // The number comes from the command line: a slash in it must not lead to another folder.
    QString number = noteNumber.trimmed();
    number.replace(u'/', u'_');
    // "12/3" gives "Note 12_3.pdf"; a blank number gives plain "Note.pdf".
    return SuggestedSavePath(number.isEmpty() ? QStringLiteral("Note.pdf")
                                              : QStringLiteral("Note %1.pdf").arg(number));
}

void OfferNoteAsPdf(QWidget* parent, const QString& noteNumber)
{
    try {
        OfferLastPageAsPdf(parent,
                           {QLatin1String(SaveAsPdfQuestion), QLatin1String(SaveAsPdfTitle),
                            QStringLiteral("Save Note as PDF"), SuggestedPdfPath(noteNumber)});
    } catch (const RunError& e) {
        ShowViewerMessage(e.text());
    }
}
