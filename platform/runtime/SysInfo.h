#pragma once
// System facts.
#include <cstdint>

namespace platform {

namespace WF {
enum : uint32_t {
    PMODE = 0x1,
    CPU286 = 0x2,
    CPU386 = 0x4,
    CPU486 = 0x8,
    STANDARD = 0x10,
    ENHANCED = 0x20,
    CPU8086 = 0x40,
    CPU80186 = 0x80,
    WF80x87 = 0x400
};
}

// Enhanced mode always; the coprocessor flag when the processor reports a floating-point unit.
uint32_t GetWinFlags();
// The memory available to programs, in bytes.
uint64_t GetFreeSpace(int flag);

}  // namespace platform
