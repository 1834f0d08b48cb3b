#pragma once
// How the setup programs' fronts (their windows and command lines) show a routine's failure:
// as the box the old program gave that message, through the message-box service (a window's
// box, or the console's line on standard error).
#include "common/Result.h"
#include "platform/runtime/Ui.h"

#include <QString>

enum class WithBeep { No, Yes };

// The failure's text in a box titled `title` with `icon`, after a beep when asked (or when the
// failure says so: Failure::beep before `beep`).
void ShowFailure(const Failure& failure, const QString& title,
                 int icon = platform::MB::IconExclamation, WithBeep beep = WithBeep::Yes);

// The most common of them: a beep, then the text under "Installation Error" with the "!" icon.
void ShowInstallationError(const Failure& failure);
