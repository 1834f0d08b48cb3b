#pragma once
// Directory and copy routines of both setup programs.
#include <QString>

class QWidget;

// 0 when the drive (first character of driveSpec) could be selected and dir (without drive)
// made its current directory; otherwise the error number of the first failing step.
int DirAccessError(const QString& driveSpec, const QString& dir);
// Creates every level of a drive-qualified path; shows its own failure message.
bool CreatePath(const QString& path);
// Copies every ordinary file of source into destination (libraries to the system directory
// when not there yet) while StatusDlg shows progress. Shows no message of its own.
bool CopyInstallFiles(const QString& source, const QString& destination, QWidget* owner = nullptr);
// The system directory with its trailing backslash.
QString GetSystemDir();

// The full-screen dark blue title window both setup programs show at start (in
// setup_common/TitleScreen.cpp, since both programs link it).
void ShowTitleScreen(const QString& caption);
