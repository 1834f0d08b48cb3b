/*
 * Keeps one process-wide list of claimed byte ranges behind a mutex, with files told apart by
 * device and inode rather than by path. Claim adds an entry only if no held one conflicts; Release
 * removes a single record range, ReleaseAll whatever an owner has left.
 */
#include "platform/files/LockTable.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Held {
    dev_t dev;
    ino_t ino;
    int64_t start;
    int64_t end;
    // Only compared, never dereferenced.
    const void* owner;
    LockTable::Kind kind;
};

std::mutex tableMutex;
std::vector<Held> table;

}  // namespace

namespace LockTable {

bool Claim(dev_t dev, ino_t ino, int64_t start, int64_t end, const void* owner, Kind kind)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    for (const Held& h : table) {
        // Ranges are half-open: [0, 128) and [128, 256) only touch, so both can be held.
        if (h.dev != dev || h.ino != ino || h.start >= end || start >= h.end)
            continue;
        if (h.owner == owner && (h.kind == Kind::Record) != (kind == Kind::Record))
            continue;  // a record lock inside the owner's own whole-file lock
        if (h.kind == Kind::DenyWrite && kind == Kind::DenyWrite)
            continue;
        return false;
    }
    table.push_back({dev, ino, start, end, owner, kind});
    return true;
}

bool Release(dev_t dev, ino_t ino, int64_t start, int64_t end, const void* owner)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    // The range must match a claim exactly: after claiming [0, 256), releasing [0, 128) returns
    // false. Whole-file claims are passed over and stay until ReleaseAll.
    auto it = std::find_if(table.begin(), table.end(), [&](const Held& h) {
        return h.owner == owner && h.dev == dev && h.ino == ino && h.start == start && h.end == end
               && h.kind == Kind::Record;
    });
    if (it == table.end())
        return false;
    table.erase(it);
    return true;
}

void ReleaseAll(const void* owner)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    table.erase(
        std::remove_if(table.begin(), table.end(), [&](const Held& h) { return h.owner == owner; }),
        table.end());
}

}  // namespace LockTable

}  // namespace platform
