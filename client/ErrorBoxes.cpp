#include "client/ErrorBoxes.h"

#include "common/Constants.h"
#include "platform/runtime/Ui.h"

using namespace platform;

void ShowErrorBox(const ErrorBox& box)
{
    if (box.beep)
        Beep();
    MsgBox(box.text, MB::OK | MB::IconExclamation, MessageErrorTitle);
}

void ShowClientFailure(const Failure& failure)
{
    Beep();
    MsgBox(failure.text, MB::OK | MB::IconExclamation,
           failure.title.isEmpty() ? MessageErrorTitle : failure.title);
}

void ShowErrorBoxes(const ErrorBoxes& boxes)
{
    for (const ErrorBox& box : boxes)
        ShowErrorBox(box);
}

void OpenErrorBox(const ErrorBox& box)
{
    if (OpenMsgBox(box.text, MB::OK | MB::IconExclamation, MessageErrorTitle) && box.beep)
        Beep();
}

void OpenErrorBoxes(const ErrorBoxes& boxes)
{
    for (const ErrorBox& box : boxes)
        OpenErrorBox(box);
}
