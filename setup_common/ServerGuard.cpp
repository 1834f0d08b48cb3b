/*
 * Takes the guard byte's lock in the constructor, retrying only while the lock is refused as held.
 */
#include "setup_common/ServerGuard.h"

#include "common/Config.h"
#include "common/Utilities.h"
#include "platform/runtime/RunError.h"

using namespace platform;

ServerGuard::ServerGuard(const QString& serverDir, qint64 guardByte)
{
    // The attempt with tries = 500 rethrows, so 501 attempts enclose at most 500 pauses.
    for (int tries = 0;; ++tries) {
        try {
            lock_.Lock(serverDir, guardByte, false);
            return;
        } catch (const RunError& e) {
            // No pause cures a share without locks.
            if (e.number() != RunErr::PermissionDenied || tries >= GuardTries
                || LocksUnsupported(serverDir + QLatin1String(UserListFileName)))
                throw;
        }
        ShortPause();
    }
}
