/*
 * Maps the setup's failures to message boxes, choosing title, icon and beep for each kind and
 * leaving the display to ShowFailure.
 */
#include "workstation_setup/WorkstationMessages.h"

#include "platform/runtime/Ui.h"
#include "setup_common/SetupMessages.h"
#include "workstation_setup/InstallState.h"

using namespace platform;

void ShowSetupFailure(const Failure& failure)
{
    // SelectUser returns such a failure when no line is chosen; an empty box would tell nothing.
    if (failure.text.isEmpty()) {
        Beep();
        return;
    }
    ShowFailure(failure, failure.title);
}

void ShowPathFailure(const Failure& failure, const QString& caption)
{
    ShowFailure(failure, caption, MB::IconExclamation, WithBeep::No);
}

void ShowEntryFailure(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Setup"), MB::IconExclamation, WithBeep::No);
}

void ShowDriveRefusal(const Failure& failure)
{
    ShowFailure(failure, QLatin1String(ProgramTitle), MB::IconInformation);
}
