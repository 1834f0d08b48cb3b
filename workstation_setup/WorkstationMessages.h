#pragma once
// How the workstation setup's windows and its command line show the failures of its routines
// (setup_common/SetupMessages.h for the shared way).
#include "common/Result.h"

// A failure of the server directory, the user list or the choice of a user (SubmitServerDir,
// ReadUserList, SelectUser, MarkUserTaken): a beep unless the failure says none (the messages
// of the shared files after their retries have given up), then its box with the "!" icon under
// its title; a failure without text is the beep alone.
void ShowSetupFailure(const Failure& failure);

// CheckPathEntry's failure: its box under the question's caption, without a beep.
void ShowPathFailure(const Failure& failure, const QString& caption);

// ServerDriveAllowed's refusal: a beep and its box with the information icon.
void ShowDriveRefusal(const Failure& failure);

// A desktop entry not written, or no installed client (DesktopEntry.h): its box under "Setup",
// without a beep.
void ShowEntryFailure(const Failure& failure);
