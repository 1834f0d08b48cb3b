#pragma once
// The seams every test program installs at its start (tests/TestMain.cpp): the test clock,
// which tells the real time until a test fixes it, and the printing module of the kit, since a
// test program does not stand beside one. A test changes a seam for a scope with
// platform::SeamChange; TestEnv puts in a recording UI and the real time for each test.
//
//   SetTestClock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));   // Now() gives this from now on
#include "platform/runtime/Seams.h"

#include <QDateTime>
#include <mutex>
#include <optional>

namespace test_clock_detail {
inline std::mutex mutex;
inline std::optional<QDateTime> fixed;
}  // namespace test_clock_detail

// Now() returns `fixed` from now on.
inline void SetTestClock(const QDateTime& fixed)
{
    std::lock_guard<std::mutex> lock(test_clock_detail::mutex);
    test_clock_detail::fixed = fixed;
}

// Back to the real time.
inline void ResetTestClock()
{
    std::lock_guard<std::mutex> lock(test_clock_detail::mutex);
    test_clock_detail::fixed.reset();
}

inline QDateTime TestClockNow()
{
    {
        std::lock_guard<std::mutex> lock(test_clock_detail::mutex);
        if (test_clock_detail::fixed)
            return *test_clock_detail::fixed;
    }
    return QDateTime::currentDateTime();
}

inline platform::Seams TestProgramSeams()
{
    platform::Seams seams;
    seams.now = TestClockNow;
#ifdef VANTAMSG_KIT_DIR
    seams.printModule = QStringLiteral(VANTAMSG_KIT_DIR "/vantamsg-print.module");
#endif
    return seams;
}
