#pragma once
// The alarm settings of a note: seven 16-bit integers, flags -1 / 0.
#include <cstdint>

struct AlarmInfo {
    int16_t AlarmOn = 0;
    int16_t FirstRingOn = 0;
    int16_t FirstHour = 0;
    int16_t FirstMinute = 0;
    int16_t RepeatOn = 0;
    int16_t RepeatMinutes = 15;
    int16_t RepeatTimes = 1;

    friend bool operator==(const AlarmInfo&, const AlarmInfo&) = default;
};
static_assert(sizeof(AlarmInfo) == 14);
