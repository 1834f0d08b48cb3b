#pragma once
// The file dialog that asks where to save a file. The seams' saveFileName answers in its place
// (Seams.h), as the seams' message boxes do, so that no dialog waits for a person in a test.
#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {

// Asks for the file to save, starting at `suggested` (a full path), showing files matching
// `filter` ("PDF files (*.pdf)"). The chosen path, or an empty string when the person cancels.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter);

// Where a save dialog starts for `fileName` ("History.csv"): the person's documents folder, or
// the home folder when there is none.
QString SuggestedSavePath(const QString& fileName);

// Writes `bytes` as the file the person chose (a host path from AskSaveFileName), in one step:
// a file already there is replaced only once the new one is written whole. Throws RunError
// (61 disk full, 75 not writable or not a file, 76 a missing folder), with the path as its
// detail; nothing is left behind then.
void SaveChosenFile(const QString& hostPath, const QByteArray& bytes);

}  // namespace platform
