#include "platform/files/LockWait.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

thread_local const LockPatience* innermost = nullptr;

// Ends a wait: sent by the waiting thread's own timer to that thread alone.
int WakeSignal() { return SIGRTMIN + 7; }

void Woken(int) {}

// How long a wait keeps trying on its processor before it sleeps in the kernel.
constexpr std::chrono::nanoseconds OnCpuWait = std::chrono::microseconds(100);

// After the deadline the timer fires again at this interval: an expiry that falls between
// arming and blocking would be missed otherwise, so a wait overruns by no more than this.
constexpr std::chrono::nanoseconds Rewake = std::chrono::microseconds(200);

// The no-op handler of the wake signal, installed without SA_RESTART (so a blocked lock
// returns EINTR) while any thread waits, and the signal's former disposition back once none
// does. A signal that another part of the process handles is left to it: ok() is false then.
class WakeHandler {
public:
    WakeHandler()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (users_ == 0) {
            struct sigaction before {};
            if (::sigaction(WakeSignal(), nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO)
                || (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN))
                return;
            struct sigaction own {};
            own.sa_handler = Woken;
            sigemptyset(&own.sa_mask);
            own.sa_flags = 0;
            if (::sigaction(WakeSignal(), &own, &before_) != 0)
                return;
        }
        ++users_;
        ok_ = true;
    }
    ~WakeHandler()
    {
        if (!ok_)
            return;
        std::lock_guard<std::mutex> guard(mutex_);
        if (--users_ == 0)
            ::sigaction(WakeSignal(), &before_, nullptr);
    }
    WakeHandler(const WakeHandler&) = delete;
    WakeHandler& operator=(const WakeHandler&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    static inline std::mutex mutex_;
    static inline int users_ = 0;
    static inline struct sigaction before_ {
    };
};

timespec ToTimespec(std::chrono::nanoseconds t)
{
    const auto ns = std::max<std::chrono::nanoseconds::rep>(t.count(), 1);
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

// The wake signal unblocked on this thread for one wait; at the end, blocked again, a wake
// still pending taken away, and the mask as it was.
class WakeUnblocked {
public:
    WakeUnblocked()
    {
        sigemptyset(&wake_);
        sigaddset(&wake_, WakeSignal());
        pthread_sigmask(SIG_UNBLOCK, &wake_, &before_);
    }
    ~WakeUnblocked()
    {
        pthread_sigmask(SIG_BLOCK, &wake_, nullptr);
        const timespec none{0, 0};
        while (::sigtimedwait(&wake_, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    WakeUnblocked(const WakeUnblocked&) = delete;
    WakeUnblocked& operator=(const WakeUnblocked&) = delete;

private:
    sigset_t wake_, before_;
};

// A blocking F_OFD_SETLKW that a timer on this thread interrupts from `deadline` on. False
// when no such timer could be set (nothing was waited for then).
bool WaitWithTimer(int fd, struct flock& lock, LockPatience::Clock::time_point deadline,
                   bool& granted, int* err)
{
    WakeHandler handler;
    if (!handler.ok())
        return false;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = WakeSignal();
    event._sigev_un._tid = ::gettid();
    timer_t timer{};
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    WakeUnblocked unblocked;  // ends after the timer is gone
    itimerspec when{};
    when.it_value = ToTimespec(deadline - LockPatience::Clock::now());
    when.it_interval = ToTimespec(Rewake);
    const bool armed = ::timer_settime(timer, 0, &when, nullptr) == 0;
    granted = false;
    while (armed) {
        if (::fcntl(fd, F_OFD_SETLKW, &lock) == 0) {
            granted = true;
            break;
        }
        if (errno != EINTR) {
            *err = errno;
            break;
        }
        if (LockPatience::Clock::now() >= deadline) {
            *err = EAGAIN;
            break;
        }
    }
    ::timer_delete(timer);
    return armed;
}

}  // namespace

LockPatience::LockPatience(Clock::time_point deadline) : deadline_(deadline), outer_(innermost)
{
    innermost = this;
}

LockPatience::~LockPatience() { innermost = outer_; }

const LockPatience* LockPatience::Current() { return innermost; }

bool SetLockNow(int fd, struct flock& lock, int* err)
{
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR) {
            *err = errno;
            return false;
        }
    }
}

bool WaitForLock(int fd, struct flock& lock, LockPatience::Clock::time_point deadline, int* err)
{
    // First on this processor: a holder elsewhere lets go within microseconds, and a waiter
    // woken by the kernel instead runs only once a busy machine gets round to it. Yielding lets
    // a holder that shares the processor finish.
    const auto onCpuUntil = std::min(deadline, LockPatience::Clock::now() + OnCpuWait);
    while (LockPatience::Clock::now() < onCpuUntil) {
        sched_yield();
        if (SetLockNow(fd, lock, err))
            return true;
        if (*err != EAGAIN && *err != EACCES)
            return false;
    }
    if (LockPatience::Clock::now() >= deadline) {
        *err = EAGAIN;
        return false;
    }
    bool granted = false;
    if (WaitWithTimer(fd, lock, deadline, granted, err))
        return granted;
    // No wake to be had: look again once the time is up, as a retry after a pause does.
    std::this_thread::sleep_until(deadline);
    return SetLockNow(fd, lock, err);
}

}  // namespace platform
