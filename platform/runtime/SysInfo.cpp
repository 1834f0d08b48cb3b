/*
 * Answers two questions about the machine, its mode flags and its available memory. Both functions
 * first look for fixed facts in the installed seams and ask the processor or the kernel only when
 * there are none.
 */
#include "platform/runtime/SysInfo.h"

#include "platform/runtime/Seams.h"

#include <QFile>

#include <optional>

#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {

namespace {

const SystemFacts* fixedFacts()
{
    const Seams* seams = InstalledSeams();
    return seams && seams->systemFacts ? &*seams->systemFacts : nullptr;
}

bool processorHasFpu()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return (edx & 1u) != 0;  // CPUID.1:EDX bit 0, "fpu"
    return false;
#elif defined(__SOFTFP__) || defined(__riscv_float_abi_soft) || defined(__mips_soft_float)
    return false;
#else
    // The build targets hardware floating point, so the processor running it has it.
    return true;
#endif
}

std::optional<uint64_t> memAvailable()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool ok = false;
        // The 13 skips "MemAvailable:" itself. From "MemAvailable:   2048 kB" the first word left
        // is "2048", and the result is 2048 * 1024 = 2097152 bytes.
        const uint64_t kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
        if (ok)
            return kb * 1024;
    }
    return std::nullopt;
}

}  // namespace

uint32_t GetWinFlags()
{
    if (const SystemFacts* facts = fixedFacts())
        return facts->winFlags;
    uint32_t flags = WF::ENHANCED | WF::PMODE | WF::CPU486;
    if (processorHasFpu())
        flags |= WF::WF80x87;
    return flags;
}

uint64_t GetFreeSpace(int /*flag*/)
{
    if (const SystemFacts* facts = fixedFacts())
        return facts->freeSpace;
    if (const auto available = memAvailable())
        return *available;
    // Used when /proc/meminfo cannot be read or has no usable MemAvailable line. sysconf reports
    // failure as -1, so both values are tested while still signed; the answer is then 0 and not a
    // huge number.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

}  // namespace platform
