#pragma once
// How the server setup's windows and its command line show the failures of its routines: each
// message in the box the old program gave it (setup_common/SetupMessages.h).
#include "common/Result.h"

#include <QString>

// A failure of InstallServerDirectory or CreateServerFiles under its own title ("Create
// Directory Error", "Error Creating Files"); a refused path and the directory levels, which
// carry none, under "Installation Error".
void ShowInstallFailure(const Failure& failure);

// CheckServerDrive's refusal of a floppy drive, with the information icon.
void ShowDriveRefusal(const Failure& failure);

// DeleteUserRecords' refusal, under "Delete Error".
void ShowDeleteRefusal(const Failure& failure);
