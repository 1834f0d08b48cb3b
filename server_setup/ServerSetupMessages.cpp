#include "server_setup/ServerSetupMessages.h"

#include "platform/RunError.h"
#include "setup_common/SetupMessages.h"

using namespace platform;

QString InstallFailureTitle(const Failure& failure)
{
    switch (failure.number) {
    case 0: return QStringLiteral("Installation Error");
    case RunErr::PathFileAccess:
    case RunErr::PathNotFound: return QStringLiteral("Create Directory Error");
    default: return QStringLiteral("Error Creating Files");
    }
}

void ShowInstallFailure(const Failure& failure)
{
    ShowFailure(failure, InstallFailureTitle(failure));
}

void ShowDriveRefusal(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Installation Error"), MB::IconInformation);
}

void ShowDeleteRefusal(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Delete Error"));
}
