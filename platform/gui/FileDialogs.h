#pragma once
// The file dialog that asks where to save a file. The seams' saveFileName answers in its place
// (Seams.h), as the seams' message boxes do, so that no dialog waits for a person in a test.
#include <QString>

class QWidget;

namespace platform {

// Asks for the file to save, starting at `suggested` (a full path), showing files matching
// `filter` ("PDF files (*.pdf)"). The chosen path, or an empty string when the person cancels.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                        const QString& filter);

}  // namespace platform
