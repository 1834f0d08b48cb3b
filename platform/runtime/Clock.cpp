#include "platform/runtime/Clock.h"

#include <mutex>
#include <optional>

namespace platform {

namespace {
std::mutex clockMutex;
std::optional<QDateTime> fixedClock;
}

QDateTime Now()
{
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        if (fixedClock)
            return *fixedClock;
    }
    return QDateTime::currentDateTime();
}

void SetClock(const QDateTime& fixed)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    fixedClock = fixed;
}

void ResetClock()
{
    std::lock_guard<std::mutex> lock(clockMutex);
    fixedClock.reset();
}

}  // namespace platform
