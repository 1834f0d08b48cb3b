#pragma once
// Where the desktop keeps this person's menu and login entries, and which entry is this
// workstation's client: the workstation setup writes them, a note names the client's entry to
// the notification service.
#include <QString>

namespace platform {

// $XDG_DATA_HOME/applications, or ~/.local/share/applications when it is unset, empty or relative.
QString ApplicationsDir();
// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart: the person's login programs.
QString AutostartDir();
// The desktop entry id of the client installed for this environment root
// (org.vantamsg.kivora-HASH: one per root, so reinstalling replaces it).
QString WorkstationClientEntryId();
// The client's entry this person's menu holds: the workstation's when the workstation setup
// wrote one, otherwise the package's (org.vantamsg.kivora).
QString ClientEntryIdInMenu();

}  // namespace platform
