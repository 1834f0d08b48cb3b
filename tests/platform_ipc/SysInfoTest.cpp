/*
 * Checks the system menu kept for each window and the system facts reported to the program. Menu
 * changes must last between calls, stay with their window and end with it. The facts are read
 * first from the host, then from fixed values set through a seam that ends with its block.
 */
#include "IpcFixture.h"

#include "platform/runtime/Seams.h"
#include "platform/runtime/SysInfo.h"
#include "platform/gui/SystemMenu.h"

#include <QFile>
#include <QWidget>

using namespace platform;

namespace {

TEST(SystemMenu, TrimmingAtEightSevenFiveLeavesTheWindowCommands)
{
    App();
    QWidget box, other;
    SystemMenu* menu = GetSystemMenu(&box, false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items, (QStringList{"Restore", "Move", "Size", "Minimize", "Maximize", "-",
                                        "Close", "-", "Switch To..."}));
    // Removed from the highest position down, because each removal moves the later entries up:
    // Close goes from 6 to 5 only after the separator at 5 has gone.
    EXPECT_TRUE(RemoveMenu(menu, 8, MF_BYPOSITION));
    EXPECT_TRUE(RemoveMenu(menu, 7, MF_BYPOSITION));
    EXPECT_TRUE(RemoveMenu(menu, 5, MF_BYPOSITION));
    const QStringList trimmed{"Restore", "Move", "Size", "Minimize", "Maximize", "Close"};
    EXPECT_EQ(GetSystemMenu(&box, false)->items, trimmed);

    // Out of range, or not by position: nothing removed.
    EXPECT_FALSE(RemoveMenu(menu, 6, MF_BYPOSITION));
    EXPECT_FALSE(RemoveMenu(menu, -1, MF_BYPOSITION));
    // The position is valid, but the flag is not MF_BYPOSITION.
    EXPECT_FALSE(RemoveMenu(menu, 0, 0));
    EXPECT_FALSE(RemoveMenu(nullptr, 0, MF_BYPOSITION));
    EXPECT_EQ(menu->items, trimmed);

    // Each window has its own menu; revert gives the standard one back.
    EXPECT_EQ(GetSystemMenu(&other, false)->items.size(), 9);
    EXPECT_EQ(GetSystemMenu(&box, true)->items.size(), 9);
}

TEST(SystemMenu, ADestroyedWindowsMenuIsForgotten)
{
    App();
    for (int i = 0; i < 20; ++i) {
        auto* w = new QWidget;
        SystemMenu* menu = GetSystemMenu(w, false);
        ASSERT_EQ(menu->items.size(), 9) << "a new window got an old window's menu";
        // Trimmed to 8 entries so that a leftover menu would show: a later widget may be given the
        // address of a deleted one.
        RemoveMenu(menu, 8, MF_BYPOSITION);
        delete w;
    }
}

TEST(SystemFacts, EnhancedModeAndTheHostsMemory)
{
    const uint32_t flags = GetWinFlags();
    EXPECT_TRUE(flags & WF::ENHANCED);
    EXPECT_TRUE(flags & WF::PMODE);
    EXPECT_FALSE(flags & WF::STANDARD);
#if defined(__x86_64__)
    QFile cpuinfo("/proc/cpuinfo");
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // The blanks match fpu as a whole word among the processor's flags.
        const bool fpu = cpuinfo.readAll().contains(" fpu ");
        EXPECT_EQ(bool(flags & WF::WF80x87), fpu);
    }
#endif
    EXPECT_GT(GetFreeSpace(0), uint64_t(1024 * 1024));

    {
        SeamChange facts(&Seams::systemFacts, SystemFacts{WF::ENHANCED, 3145728});
        // Exact equality shows that none of the host's own flags are mixed in.
        EXPECT_EQ(GetWinFlags(), uint32_t(WF::ENHANCED));
        EXPECT_EQ(GetFreeSpace(0), uint64_t(3145728));
    }
    EXPECT_EQ(GetWinFlags(), flags);
}

}  // namespace
