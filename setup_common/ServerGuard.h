#pragma once
// One read-modify-write of the server directory at a time, across all setup programs on all
// workstations: an exclusive lock on a guard byte of "LUMETA.LMF" (see common/UserLiveness.h),
// held for the lifetime of the object.
#include "common/UserLiveness.h"

#include <QString>

class ServerGuard {
public:
    // Waits for the guard with short pauses while another setup holds it; throws RunError (70)
    // when it stays held for GuardTries pauses, or when the share has no locks at all.
    ServerGuard(const QString& serverDir, qint64 guardByte);
    ServerGuard(const ServerGuard&) = delete;
    ServerGuard& operator=(const ServerGuard&) = delete;

    // Another setup holds a guard only for the few file operations of one step, so this many
    // pauses (some ten seconds) means something is wrong.
    static constexpr int GuardTries = 500;

private:
    FarByteLock lock_;
};
