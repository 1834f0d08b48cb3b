#pragma once
// The installation's retry rule on the shared files: the counter starts at 1 before a step and
// grows by 1 on each failure; the failed step is repeated after a short pause while the counter
// is below 100, so a step gets 99 attempts.
#include "common/Utilities.h"
#include "platform/runtime/RunError.h"

class RetryCounter {
public:
    static constexpr int Limit = 100;

    void Restart() { count_ = 1; }
    int Count() const { return count_; }

    // Runs step (returning true on success; a RunError counts as a failure) until it succeeds
    // or the counter reaches Limit. Continues with the counter as it stands.
    template <class Step> bool Run(Step&& step)
    {
        for (;;) {
            try {
                if (step())
                    return true;
            } catch (const platform::RunError&) {
            }
            if (++count_ >= Limit)
                return false;
            qCDebug(platform::LogLock)
                << "a step on the shared files failed; attempt" << count_ << "of" << Limit - 1;
            ShortPause();
        }
    }
    // Restart, then Run.
    template <class Step> bool RunFresh(Step&& step)
    {
        Restart();
        return Run(step);
    }

private:
    int count_ = 1;
};
