#pragma once
// What the installation's dialogs do with an entry, apart from the windows themselves.
#include <QString>

struct InstallState;

// PathDlg's Continue: normalises text with IsValidPath (inDrive as the default drive); for the
// "Install From:" question the directory must hold "lumeta.exe". On success outPath is the
// normalised path; otherwise the message is shown (titled with caption) and false returned.
bool CheckPathEntry(const QString& text, const QString& inDrive, const QString& fieldLabel,
                    const QString& caption, QString& outPath);

// ServDirForm's drive list: a floppy drive (A or B) is refused with its message.
bool ServerDriveAllowed(const QString& driveValue);

// ServDirForm's Continue with the drive list value and the typed directory: sets SelectedDrive,
// DriveLetter, ServerPath and ServerAccepted; true when the user list was read, so the
// selection follows.
bool SubmitServerDir(InstallState& state, const QString& driveValue, const QString& dirText);
