#pragma once
// The viewer's message boxes: one title, the exclamation icon, one OK button.
#include <QString>

extern const char* const MessageErrorTitle;      // "Message Error"

void ShowViewerMessage(const QString& text);
