#pragma once
// The run-time error number an operation ends with; 0 when it ends normally.
#include "platform/runtime/RunError.h"

#include <functional>

inline int ErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const platform::RunError& e) {
        return e.number();
    }
    return 0;
}
