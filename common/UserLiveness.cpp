/*
 * Uses locks on single bytes of the user list as signs of life: a client locks the byte of its
 * record number, and others ask whether that byte is locked, without reading or writing any data
 * there.
 */
#include "common/UserLiveness.h"

#include "common/Config.h"
#include "common/Utilities.h"
#include "platform/runtime/RunError.h"

#include <algorithm>
#include <exception>

using namespace platform;

namespace {
// Records of one byte address every byte: record r is byte r - 1.
int ByteRecord(qint64 byte) { return static_cast<int>(byte + 1); }

QString UserList(const QString& serverDir) { return serverDir + QLatin1String(UserListFileName); }
}  // namespace

void FarByteLock::Lock(const QString& serverDir, qint64 byte, bool shared)
{
    Unlock();
    // An exclusive lock needs the file open for writing, a shared one only for reading.
    file_.Open(UserList(serverDir), 1, shared ? Access::Read : Access::ReadWrite, Share::Shared);
    try {
        file_.Lock(ByteRecord(byte));
    } catch (...) {
        // Without this a failed lock would leave the file open, and Held() would report a lock
        // that was never obtained.
        Unlock();
        throw;
    }
}

void FarByteLock::Unlock() noexcept
{
    try {
        if (file_.IsOpen())
            file_.Close();  // the lock goes with the open
    } catch (const std::exception&) {
    }
}

Liveness HoldUserLiveness(FarByteLock& liveness, const QString& serverDir, int recordNumber)
{
    // The retries bridge a client of the user that is ending just now.
    if (RetryStep([&] { liveness.Lock(serverDir, FarLock::LivenessBase + recordNumber, false); },
                  50, true)
            .ok())
        return Liveness::Held;
    // The failed attempt does not say why it failed, so the byte is queried.
    return UserIsLive(serverDir, recordNumber) ? Liveness::SignedOnElsewhere
                                               : Liveness::Unavailable;
}

bool UserIsLive(const QString& serverDir, int recordNumber)
{
    return IsRangeLockedByOther(UserList(serverDir), FarLock::LivenessBase + recordNumber, 1);
}

QList<bool> LiveUsers(const QString& serverDir, int lastRecord)
{
    // Index 0 belongs to no user and stays false: lastRecord 4 gives five elements, and a lock on
    // LivenessBase + 3 sets live[3].
    QList<bool> live(std::max(lastRecord, 0) + 1, false);
    if (lastRecord < 1)
        return live;
    const auto held =
        RangesLockedByOthers(UserList(serverDir), FarLock::LivenessBase + 1, lastRecord);
    for (const auto& [start, length] : held)
        for (qint64 byte = start; byte < start + length; ++byte)
            live[int(byte - FarLock::LivenessBase)] = true;
    return live;
}
