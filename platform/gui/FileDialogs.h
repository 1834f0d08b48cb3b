#pragma once
// The file dialog that asks where to save a file. Tests replace it, as they replace the
// message boxes, so that no dialog waits for a person.
#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Asks for the file to save, starting at `suggested` (a full path), showing files matching
// `filter` ("PDF files (*.pdf)"). The chosen path, or an empty string when the person cancels.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter);

// Writes `bytes` as the file the person chose (a host path from AskSaveFileName), in one step:
// a file already there is replaced only once the new one is written whole. Throws RunError
// (61 disk full, 75 not writable or not a file, 76 a missing folder), with the path as its
// detail; nothing is left behind then.
void SaveChosenFile(const QString& hostPath, const QByteArray& bytes);

// Answers AskSaveFileName instead of the dialog; an empty function puts the dialog back.
using SaveFileDialog =
    std::function<QString(const QString& caption, const QString& suggested, const QString& filter)>;
void SetSaveFileDialogForTests(SaveFileDialog dialog);

}  // namespace platform
