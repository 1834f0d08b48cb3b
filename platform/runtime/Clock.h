#pragma once
// The one clock that timers, date fields and alarms read: the seams' clock where one is
// installed (platform/runtime/Seams.h), else the system's.
#include <QDateTime>

namespace platform {

QDateTime Now();

}  // namespace platform
