/*
 * Shows a Failure in a box with an exclamation icon, under MessageErrorTitle when it has no title.
 * The variants differ in when they beep and whether they wait.
 */
#include "client/ErrorBoxes.h"

#include "common/Constants.h"
#include "platform/runtime/Ui.h"

using namespace platform;

namespace {
QString TitleOf(const Failure& failure)
{
    return failure.title.isEmpty() ? QString(MessageErrorTitle) : failure.title;
}
}

void ShowErrorBox(const Failure& failure)
{
    if (failure.beep == FailureBeep::Yes)
        Beep();
    MsgBox(failure.text, MB::OK | MB::IconExclamation, TitleOf(failure));
}

void ShowErrorBoxes(const QVector<Failure>& failures)
{
    for (const Failure& failure : failures)
        ShowErrorBox(failure);
}

void ShowClientFailure(const Failure& failure)
{
    // A beep value other than No sounds here; ShowErrorBox sounds for Yes alone.
    if (failure.beep != FailureBeep::No)
        Beep();
    MsgBox(failure.text, MB::OK | MB::IconExclamation, TitleOf(failure));
}

void OpenErrorBox(const Failure& failure)
{
    // The box comes first, as its result decides on the beep.
    if (OpenMsgBox(failure.text, MB::OK | MB::IconExclamation, TitleOf(failure))
        && failure.beep == FailureBeep::Yes)
        Beep();
}
