/*
 * Turns a failure into an optional beep and a message box; the failure's own beep setting
 * overrides the caller's, which counts only for AsItsFront.
 */
#include "setup_common/SetupMessages.h"

using namespace platform;

void ShowFailure(const Failure& failure, const QString& title, int icon, WithBeep beep)
{
    const bool beeps = failure.beep == FailureBeep::AsItsFront ? beep == WithBeep::Yes
                                                               : failure.beep == FailureBeep::Yes;
    if (beeps)
        Beep();
    MsgBox(failure.text, icon, title);
}

void ShowInstallationError(const Failure& failure)
{
    ShowFailure(failure, QStringLiteral("Installation Error"));
}
