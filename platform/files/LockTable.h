#pragma once
// The process's own record of the byte ranges it holds locked, across all its open files.
// The kernel grants an open-file-description lock again to the same open file, and old file
// sharing did not: this table makes a second lock on held bytes fail in this process too.
#include <cstdint>
#include <sys/types.h>

namespace platform {

namespace LockTable {

constexpr int64_t kToEnd = INT64_MAX;

enum class Kind {
    Record,     // a record lock: exclusive
    DenyWrite,  // whole-file lock of an open that lets others read
    Exclusive,  // whole-file lock of an open that lets nobody else in
};

// Claims [start, end) of file (dev, ino) for owner. Fails when a held range overlaps, except
// that two deny-write opens share a file and an owner's record locks sit inside its own
// whole-file lock.
bool Claim(dev_t dev, ino_t ino, int64_t start, int64_t end, const void* owner, Kind kind);
// Releases exactly that record range of the owner; false when the owner does not hold it.
bool Release(dev_t dev, ino_t ino, int64_t start, int64_t end, const void* owner);
// Drops everything the owner holds (its file was closed).
void ReleaseAll(const void* owner);

}  // namespace LockTable

}  // namespace platform
