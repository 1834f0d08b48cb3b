#include "viewer/ViewerMessages.h"

#include "platform/Ui.h"

using namespace platform;

const char* const MessageErrorTitle = "Message Error";

void ShowViewerMessage(const QString& text)
{
    MsgBox(text, MB::OK | MB::IconExclamation, QString::fromLatin1(MessageErrorTitle));
}
