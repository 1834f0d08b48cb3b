#pragma once
// Program-wide values shared by the installation and the user administration windows.
#include <QString>

extern QString SelectedDrive;    // the drive list's value last accepted ("c: [label]")
extern QString DriveLetter;      // its first two characters ("c:")
extern QString ServerDirName;    // the directory as typed, without drive ("\VantaMsg")
extern QString ServerPath;       // the server directory, drive-qualified, trailing backslash
extern bool FirstInstallDone;
extern bool PathAccepted;

// Back to the values at program start.
void ResetSetupState();
