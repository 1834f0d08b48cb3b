#include "viewer/NotePdf.h"

#include "viewer/ViewerMessages.h"

#include "platform/runtime/RunError.h"
#include "platform/runtime/Ui.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Printer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace platform;

QString SuggestedPdfPath(const QString& noteNumber)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // The number comes from the command line: a slash in it must not lead to another folder.
    QString number = noteNumber.trimmed();
    number.replace(u'/', u'_');
    const QString name =
        number.isEmpty() ? QStringLiteral("Note.pdf") : QStringLiteral("Note %1.pdf").arg(number);
    return QDir(folder).filePath(name);
}

void OfferNoteAsPdf(QWidget* parent, const QString& noteNumber)
{
    if (MsgBox(QLatin1String(SaveAsPdfQuestion), MB::YesNo | MB::IconQuestion,
               QLatin1String(SaveAsPdfTitle))
        != ID::Yes)
        return;
    const QString file =
        AskSaveFileName(parent, QStringLiteral("Save Note as PDF"), SuggestedPdfPath(noteNumber),
                        QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return;
    try {
        Printer().WriteLastDocumentAsPdf(file);
    } catch (const RunError& e) {
        ShowViewerMessage(e.text());
    }
}
