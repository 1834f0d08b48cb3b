#pragma once
// Creating the server directory and locating an existing one: the routines behind the two
// path dialogs, used by the windows and by the command line alike.
#include "common/Result.h"

#include <QString>

struct SetupState;

// Every failure here is shown by the fronts (ServerSetupMessages.h): a refused path, the drive
// list's rule and the directory levels under "Installation Error", the files and the group
// under the title the failure carries.

// Creates the directory levels of `path` (drive-qualified, trailing backslash), gives the last
// one to `group` (empty: keeps its group) as a share folder (setgid, 2770, or 2775 with
// `readableByAll`), then the empty "VANTA.VTF" and "LUMETA.LMF", "VMShare.ini" with [Users List]
// NoUsers=-1 and "Message", which take the folder's group and permissions. A failure keeps what
// was made before it; its number is that of the run-time error (75 the directory exists, 76
// its path is missing: "Create Directory Error"; others "Error Creating Files"), 0 for the
// directory levels (no title of its own).
Result<void> CreateServerFiles(const QString& path, const QString& group = {},
                               bool readableByAll = false);

// The drive list rule of the path dialogs: a floppy drive (A or B) is refused with
// `messageStart` + the letter (shown with the information icon, "Installation Error").
Result<void> CheckServerDrive(const QString& newDrive, const QString& messageStart);
extern const char* const FloppyInstallMessage;  // "Cannot Install Onto Floppy Drive - "
extern const char* const FloppyAdminMessage;    // "Invalid drive specified "

// InstallForm's "&Continue": a first-time installation into `toDir` (without drive) on the
// drive `driveValue` (as the drive list reports it). Done: the dialog closes.
Result<void> InstallServerDirectory(SetupState& state, const QString& toDir,
                                    const QString& driveValue);
// InsadminForm's "&Continue": accepts an existing server directory that this account may read
// and change (the failure says what it lacks).
Result<void> AcceptServerDirectory(SetupState& state, const QString& toDir,
                                   const QString& driveValue);
// The same for a directory that is only read (the command line's list).
Result<void> AcceptServerDirectoryToRead(SetupState& state, const QString& toDir,
                                         const QString& driveValue);
