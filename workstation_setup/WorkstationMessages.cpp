#include "workstation_setup/WorkstationMessages.h"

#include "platform/Ui.h"
#include "setup_common/SetupMessages.h"
#include "workstation_setup/InstallState.h"

using namespace platform;

void ShowSetupFailure(const Failure& failure)
{
    const bool retriesGaveUp = failure.title == QLatin1String("User Setup Error");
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

void ShowDriveRefusal(const Failure& failure)
{
    ShowFailure(failure, QLatin1String(ProgramTitle), MB::IconInformation);
}
