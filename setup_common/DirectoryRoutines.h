#pragma once
// Directory routines of both setup programs.
#include "common/Result.h"

#include <QString>

// Selects the drive (first character of driveSpec) and makes dir (without drive) its current
// directory; the failure carries the run-time error of the first failing step.
Result<void> EnterDirectory(const QString& driveSpec, const QString& dir);

// Creates every level of a drive-qualified path. Its failure is the one message
// "Error While Attempting to Create Directories on Destination Drive." (shown under
// "Installation Error", setup_common/SetupMessages.h).
Result<void> CreatePath(const QString& path);

// A drive as the drive list shows it: "c: [label]", or "c:" for a drive without a volume label.
QString DriveEntry(QChar letter);
