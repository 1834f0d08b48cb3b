/*
 * Puts a text in a message box and ignores the answer.
 */
#include "viewer/ViewerMessages.h"

#include "common/Constants.h"
#include "platform/runtime/Ui.h"

using namespace platform;

void ShowViewerMessage(const QString& text)
{
    MsgBox(text, MB::OK | MB::IconExclamation, MessageErrorTitle);
}
