#include "workstation_setup/WorkstationMessages.h"

#include "platform/runtime/Ui.h"
#include "setup_common/SetupMessages.h"
#include "workstation_setup/InstallState.h"

using namespace platform;

const char* const ErrorReadingUsers = "Error reading users";
const char* const ErrorSettingUserStatus = "Error Setting User Status";

void ShowSetupFailure(const Failure& failure)
{
    const bool retriesGaveUp = failure.text == QLatin1String(ErrorReadingUsers)
                               || failure.text == QLatin1String(ErrorSettingUserStatus);
    if (failure.text.isEmpty()) {
        Beep();
        return;
    }
    ShowFailure(failure, failure.title, MB::IconExclamation,
                retriesGaveUp ? WithBeep::No : WithBeep::Yes);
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
