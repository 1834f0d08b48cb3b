#pragma once
// A child process that takes a lock (or an exclusive open) through the platform and holds it
// until released, or for a given time; the kernel drops it when the child exits.
#include <cstdio>
#include <exception>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class LockHolder {
public:
    explicit LockHolder(const std::function<void()>& take, int releaseAfterMs = -1)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release[1]);
            char state = 'R';
            try {
                take();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "LockHolder: %s\n", e.what());
                state = 'E';
            }
            (void)!write(ready[1], &state, 1);
            pollfd p{release[0], POLLIN, 0};
            poll(&p, 1, releaseAfterMs);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        releaseFd_ = release[1];
        char state = 0;
        ok_ = pid_ > 0 && read(ready[0], &state, 1) == 1 && state == 'R';
        close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool ok() const { return ok_; }
    // Ends the child (it lets go of what it holds) and waits for it.
    void release()
    {
        if (releaseFd_ >= 0) {
            close(releaseFd_);
            releaseFd_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool ok_ = false;
};
