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
// Without a QApplication (a command-line run) the copy runs without StatusDlg; with one,
// StatusDlg is centred over owner when given.
bool CopyInstallFiles(const QString& source, const QString& destination, QWidget* owner = nullptr);
// The system directory with its trailing backslash.
QString GetSystemDir();

// True for the names CopyInstallFiles puts into the system directory: ".DLL" and this
// platform's loadable libraries ".so" (last characters only, any letter case).
bool IsSystemLibraryName(const QString& fileName);

// The full-screen dark blue title window both setup programs show at start (in
// setup_common/TitleScreen.cpp, since both programs link it): gives `window` the caption,
// moves it to the top-left corner, sizes it to the whole screen, shows and repaints it, with
// the hourglass meanwhile.
void ShowTitleScreen(QWidget* window, const QString& caption);
// The same for the application's active window, else its only visible-to-be top-level window.
void ShowTitleScreen(const QString& caption);
