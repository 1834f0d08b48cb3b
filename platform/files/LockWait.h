#pragma once
// Waiting for a lock that another open holds, for a bounded time. Inside a LockPatience, on its
// thread, a record lock or share lock held elsewhere is waited for until the patience's
// deadline and taken the moment the holder lets go; at the deadline it is refused (70) as it is
// at once outside one. The retry rules give each retry after a refused lock its pause this way.
#include <chrono>

struct flock;

namespace platform {

class LockPatience {
public:
    using Clock = std::chrono::steady_clock;
    explicit LockPatience(Clock::time_point deadline);
    ~LockPatience();
    LockPatience(const LockPatience&) = delete;
    LockPatience& operator=(const LockPatience&) = delete;

    Clock::time_point deadline() const { return deadline_; }
    // The innermost patience of the calling thread; null outside any.
    static const LockPatience* Current();

private:
    Clock::time_point deadline_;
    const LockPatience* outer_;
};

// Sets `lock` on `fd` (F_OFD_SETLK) without waiting; false with the errno in `err`.
bool SetLockNow(int fd, struct flock& lock, int* err);
// Sets `lock` on `fd` as F_OFD_SETLKW does, trying on this processor for a moment first, but
// gives up at `deadline` with EAGAIN in `err`; other failures leave their errno there. Signal dispositions, the thread's signal mask and its
// pending signals are as before when it returns.
bool WaitForLock(int fd, struct flock& lock, LockPatience::Clock::time_point deadline, int* err);

}  // namespace platform
