#pragma once
// What the installation's dialogs do with an entry, apart from the windows themselves. The
// failures are shown by the fronts (workstation_setup/WorkstationMessages.h).
#include "common/Result.h"

#include <QString>

struct InstallState;

// PathDlg's Continue: normalises text with IsValidPath (inDrive as the default drive); for the
// "Install From:" question the directory must hold "lumeta.exe". The normalised path, or why
// not (shown under the question's caption).
Result<QString> CheckPathEntry(const QString& text, const QString& inDrive,
                               const QString& fieldLabel);

// ServDirForm's drive list: a floppy drive (A or B) is refused with its message.
Result<void> ServerDriveAllowed(const QString& driveValue);

// ServDirForm's Continue with the drive list value and the typed directory: sets SelectedDrive,
// DriveLetter, ServerPath and ServerAccepted; done when the user list was read, so the
// selection follows. The failures carry their titles (ReadUserList's too).
Result<void> SubmitServerDir(InstallState& state, const QString& driveValue,
                             const QString& dirText);
