#pragma once
// The viewer's message boxes: the title MessageErrorTitle, the exclamation icon, one OK button.
#include <QString>

void ShowViewerMessage(const QString& text);
