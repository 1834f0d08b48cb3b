#pragma once
// The hourglass for the lifetime of this object; every exit restores the normal pointer.
#include "platform/runtime/Ui.h"

class HourglassPointer {
public:
    HourglassPointer() { platform::UserInterface().SetMousePointer(platform::Pointer::Hourglass); }
    ~HourglassPointer() { platform::UserInterface().SetMousePointer(platform::Pointer::Default); }
    HourglassPointer(const HourglassPointer&) = delete;
    HourglassPointer& operator=(const HourglassPointer&) = delete;
};
