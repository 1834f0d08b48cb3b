#pragma once
// The server setup's administration state: what the installation and the user administration
// windows share. One per run, made by main (or by the command line) and handed to its windows.
#include <QString>

struct SetupState {
    QString SelectedDrive;  // the drive list's value last accepted ("c: [label]")
    QString DriveLetter;    // its first two characters ("c:")
    QString ServerDirName;  // the directory as typed, without drive ("\VantaMsg")
    QString ServerPath;     // the server directory, drive-qualified, trailing backslash
    // Who may use a share created in this run: its group (empty: the folder's own, that is
    // the administrator's) and whether other accounts may read it too.
    QString ShareGroup;
    bool ShareReadableByAll = false;
    bool FirstInstallDone = false;
    bool PathAccepted = false;
};
