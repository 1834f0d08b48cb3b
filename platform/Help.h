#pragma once
#include <QString>
class QWidget;

namespace HelpCmd { enum : int { Context = 1, Quit = 2, Contents = 3 }; }

// Opens the help file (HTML text) in a help window owned by `owner`. Returns false when the
// file cannot be read. VANTAMSG_HELP_LOG, when set, names a file that gets one line per call.
bool WinHelp(QWidget* owner, const QString& dosHelpFile, int command, long data);
