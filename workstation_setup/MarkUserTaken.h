#pragma once
// Marks the chosen user as taken by this workstation on the server.
#include "common/Result.h"

#include <functional>

struct InstallState;

enum class MarkResult {
    Marked,        // status 3 in both user files, the workstation appended to "VMShare.ini"
    NameInUse,     // another workstation took the name meanwhile (NameInUse); choose again
    ConfigFailed,  // the configuration could not be written; the name is free again
};

// Locks the chosen record of "LUMETA.LMF", checks that it is still free and sets it to 3; only
// then writes this workstation's configuration (writeConfig), so that the loser of a race for
// a name is left configured for nobody. Then sets the record of "VANTA.VTF" to 3 and adds the
// name to "VMShare.ini". When one of those fails, both records get their statuses back, so the
// name is free for the next attempt. Fails when an update failed for good, the name given
// back, or when "VMShare.ini" is too large to be read (nothing marked): the installation ends
// (SetupEnded), with the message titled "User Setup Error".
Result<MarkResult> MarkUserTaken(InstallState& state, const std::function<bool()>& writeConfig);
