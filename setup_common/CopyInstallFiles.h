#pragma once
// Copying the installation files of both setup programs.
#include <QString>

class QWidget;

// Copies every ordinary file of source into destination (libraries to the system directory
// when not there yet) while StatusDlg shows progress. Shows no message of its own.
// Without a QApplication (a command-line run) the copy runs without StatusDlg; with one,
// StatusDlg is centred over owner when given.
bool CopyInstallFiles(const QString& source, const QString& destination, QWidget* owner = nullptr);

// The system directory with its trailing backslash.
QString GetSystemDir();

// True for the names CopyInstallFiles puts into the system directory: ".DLL" and this
// platform's loadable libraries ".so" (last characters only, any letter case).
bool IsSystemLibraryName(const QString& fileName);
