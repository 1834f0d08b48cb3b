/*
 * Answers questions about the processor and free memory, and keeps a model of each window's system
 * menu. Facts set through SetSystemFacts override both queries until ClearSystemFacts; without
 * them each query works out its answer anew. Menus are created on first request, stored per window
 * and dropped when that window is destroyed, so a SystemMenu pointer is valid no longer than its
 * window.
 */
#include "platform/SysInfo.h"

#include <QFile>
#include <QObject>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

#include <unistd.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>

namespace platform {

#endif

namespace {

struct SystemFacts { uint32_t winFlags; uint64_t freeSpace; };

std::optional<SystemFacts>& fixedFacts()
{
    static std::optional<SystemFacts> facts;
    return facts;
}

bool processorHasFpu()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Returns 0 when the processor lacks this CPUID leaf, which counts as having no FPU.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return (edx & 1u) != 0;   // CPUID.1:EDX bit 0, "fpu"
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
        const uint64_t kb = line.mid(13).trimmed().split(' ').value(0).toULongLong(&ok);
        if (ok)
            return kb * 1024;
    }
    return std::nullopt;
}

const QStringList& standardMenu()
{
    static const QStringList items{"Restore", "Move", "Size", "Minimize", "Maximize", "-",
                                   "Close", "-", "Switch To..."};
    return items;
}

std::map<QWidget*, std::unique_ptr<SystemMenu>>& menus()
{
    static std::map<QWidget*, std::unique_ptr<SystemMenu>> byWindow;
    return byWindow;
}

} // namespace

// Apart from fixed facts, only the WF80x87 bit depends on the machine; the other three are
// constant.
uint32_t GetWinFlags()
{
    if (fixedFacts())
        return fixedFacts()->winFlags;
    uint32_t flags = WF::ENHANCED | WF::PMODE | WF::CPU486;
    if (processorHasFpu())
        flags |= WF::WF80x87;
    return flags;
}

uint64_t GetFreeSpace(int /*flag*/)
{
    if (fixedFacts())
        return fixedFacts()->freeSpace;
    if (const auto available = memAvailable())
        return *available;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf reports an unknown value as -1, so both factors are checked before the unsigned
    // multiplication; 1000 pages of 4096 bytes give 4096000.
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

void SetSystemFacts(uint32_t winFlags, uint64_t freeSpace)
{
    fixedFacts() = SystemFacts{winFlags, freeSpace};
}

void ClearSystemFacts()
{
    fixedFacts().reset();
}

SystemMenu* GetSystemMenu(QWidget* window, bool revert)
{
    if (!window)
        return nullptr;
    auto& byWindow = menus();
    auto it = byWindow.find(window);
    if (it == byWindow.end()) {
        it = byWindow.emplace(window, std::make_unique<SystemMenu>(SystemMenu{standardMenu()})).first;
        // The pointer serves just as a map key here, because the widget part of the object is
        // already gone when destroyed is emitted.
        QObject::connect(window, &QObject::destroyed, [window] { menus().erase(window); });
    } else if (revert) {
        // Refills the existing object, so pointers handed out earlier stay valid and see the
        // standard items again.
        it->second->items = standardMenu();
    }
    return it->second.get();
}

bool RemoveMenu(SystemMenu* menu, int position, unsigned flags)
{
    // The model has no command identifiers, so only removal by position can find an item.
    if (!menu || !(flags & MF_BYPOSITION))
        return false;
    if (position < 0 || position >= menu->items.size())
        return false;
    // Later items move up by one, so remove several from the highest position down: 8 and then 7
    // takes "Switch To..." and the separator before it.
    menu->items.removeAt(position);
    return true;
}

} // namespace platform
