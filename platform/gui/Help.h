#pragma once
#include <QString>
class QWidget;

namespace platform {

namespace HelpCmd {
enum : int { Context = 1, Quit = 2, Contents = 3 };
}

// Opens the help file (HTML text) in a help window owned by `owner` (one per owner, not modal):
// Contents and Context show it (Context at the anchor named `data`), Quit closes it. Returns
// false when the file cannot be read. VANTAMSG_HELP_LOG, when set, names a file that gets one
// line "<command> <dos path>" per call, and no window is opened (tests).
bool WinHelp(QWidget* owner, const QString& dosHelpFile, int command, long data);

}  // namespace platform
