#pragma once
// The one clock that timers, date fields and alarms read; tests set it.
#include <QDateTime>

namespace platform {

QDateTime Now();
void SetClock(const QDateTime& fixed);  // tests: Now() returns this from now on
void ResetClock();                      // back to the real clock

}  // namespace platform
