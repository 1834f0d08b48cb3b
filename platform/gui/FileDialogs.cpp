#include "platform/gui/FileDialogs.h"

#include "platform/gui/SessionEnd.h"

#include <QFileDialog>

namespace platform {

namespace {
SaveFileDialog dialogForTests;
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter)
{
    if (dialogForTests)
        return dialogForTests(caption, suggested, filter);
    // Once the session ends nobody answers, as with the message boxes: nothing is saved.
    if (SessionEnd::Ending())
        return QString();
    const QString chosen = QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    return SessionEnd::Ending() ? QString() : chosen;
}

void SetSaveFileDialogForTests(SaveFileDialog dialog) { dialogForTests = std::move(dialog); }

}  // namespace platform
