#include "platform/gui/FileDialogs.h"

#include "platform/gui/SessionEnd.h"
#include "platform/runtime/Seams.h"

#include <QFileDialog>

namespace platform {

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter)
{
    if (const Seams* seams = InstalledSeams(); seams && seams->saveFileName)
        return seams->saveFileName(caption, suggested, filter);
    // Once the session ends nobody answers, as with the message boxes: nothing is saved.
    if (SessionEnd::Ending())
        return QString();
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    return SessionEnd::Ending() ? QString() : chosen;
}

}  // namespace platform
