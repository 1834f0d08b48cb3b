#pragma once
// Directory routines of both setup programs.
#include <QString>

// 0 when the drive (first character of driveSpec) could be selected and dir (without drive)
// made its current directory; otherwise the error number of the first failing step.
int DirAccessError(const QString& driveSpec, const QString& dir);

// Creates every level of a drive-qualified path; shows its own failure message.
bool CreatePath(const QString& path);

// A drive as the drive list shows it: "c: [label]", or "c:" for a drive without a volume label.
QString DriveEntry(QChar letter);
