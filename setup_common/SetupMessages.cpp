#include "setup_common/SetupMessages.h"

using namespace platform;

void ShowFailure(const Failure& failure, const QString& title, int icon, WithBeep beep)
{
    if (beep == WithBeep::Yes)
        Beep();
    MsgBox(failure.text, icon, title);
}

void ShowInstallationError(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Installation Error"));
}
