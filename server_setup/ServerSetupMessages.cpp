/*
 * Chooses the title and icon for each kind of failure and leaves the display to the shared
 * ShowFailure and ShowInstallationError.
 */
#include "server_setup/ServerSetupMessages.h"

#include "setup_common/SetupMessages.h"

using namespace platform;

void ShowInstallFailure(const Failure& failure)
{
    if (failure.title.isEmpty())
        ShowInstallationError(failure);
    else
        ShowFailure(failure, failure.title);
}

void ShowDriveRefusal(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Installation Error"), MB::IconInformation);
}

void ShowDeleteRefusal(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Delete Error"));
}
