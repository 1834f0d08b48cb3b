#pragma once
// The hourglass for the lifetime of this object; every exit restores the normal pointer.
#include "platform/Ui.h"

class HourglassPointer {
public:
    HourglassPointer() { Ui().SetMousePointer(Pointer::Hourglass); }
    ~HourglassPointer() { Ui().SetMousePointer(Pointer::Default); }
    HourglassPointer(const HourglassPointer&) = delete;
    HourglassPointer& operator=(const HourglassPointer&) = delete;
};
