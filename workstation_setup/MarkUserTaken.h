#pragma once
// Marks the chosen user as taken by this workstation on the server.

enum class MarkResult {
    Marked,        // status 3 in both user files, the workstation appended to "VMShare.ini"
    NameInUse,     // another workstation took the name meanwhile (message shown); choose again
    Failed,        // an update failed for good (message shown); the installation ends
};

// Locks the chosen record of "LUMETA.LMF", checks that it is still free and sets it to 3, then
// sets the record of "VANTA.VTF" to 3 and adds the name to "VMShare.ini".
MarkResult MarkUserTaken();
