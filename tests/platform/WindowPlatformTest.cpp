// Which Qt platform a window program asks for, from the session's display variables.
#include "platform/gui/WindowPlatform.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The answer is xcb only when the first field is empty, DISPLAY is filled, and either
// WAYLAND_DISPLAY is filled or the session type is wayland in any letter case. Each other row gets
// an empty answer, which means no platform is asked for.
TEST(WindowPlatform, AWaylandSessionWithXWaylandRunsOnX11UnlessThePersonChoseAPlatform)
{
    const struct {
        const char* what;
        DisplaySession session;  // QT_QPA_PLATFORM, WAYLAND_DISPLAY, XDG_SESSION_TYPE, DISPLAY
        const char* platform;
    } cases[] = {
        {"GNOME or KDE on Wayland, XWayland there", {"", "wayland-0", "wayland", ":0"}, "xcb"},
        {"a compositor started by hand", {"", "wayland-1", "", ":1"}, "xcb"},
        {"the session type alone says Wayland", {"", "", "wayland", ":0"}, "xcb"},
        {"the session type written otherwise", {"", "", "Wayland", ":0"}, "xcb"},
        {"Wayland without XWayland", {"", "wayland-0", "wayland", ""}, ""},
        {"the session type, no X server", {"", "", "wayland", ""}, ""},
        {"the person chose Wayland", {"wayland", "wayland-0", "wayland", ":0"}, ""},
        {"the person chose X11 with options", {"xcb:nomitshm", "wayland-0", "", ":0"}, ""},
        {"the tests' offscreen windows", {"offscreen", "wayland-0", "wayland", ":0"}, ""},
        {"an X11 session", {"", "", "x11", ":0"}, ""},
        {"an X11 session, no type", {"", "", "", ":0"}, ""},
        {"a text console", {"", "", "tty", ""}, ""},
        {"nothing at all", {"", "", "", ""}, ""},
    };
    // The row's description is printed on failure, since all rows share this one check.
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlatformFor(c.session), QLatin1String(c.platform)) << c.what;
}

TEST(WindowPlatform, TheChosenPlatformGoesBeforeThePersonsArgumentsAndNothingElseChanges)
{
    char program[] = "lumeta";
    char pictures[] = "C:\\PICS\\";
    char number[] = "3";
    // Ends in a null pointer, as main's argv does; the count of 3 passed below leaves it out.
    char* argv[] = {program, pictures, number, nullptr};
    const DisplaySession withXWayland{"", "wayland-0", "wayland", ":0"};
    WindowProgramArguments onX11(3, argv, withXWayland);
    EXPECT_EQ(onX11.list(), QStringList({"lumeta", "-platform", "xcb", "C:\\PICS\\", "3"}));
    // Three words plus the inserted pair make five, which puts the closing null at index 5.
    EXPECT_EQ(onX11.count(), 5);
    EXPECT_EQ(onX11.values()[5], nullptr) << "ended as argv is";

    const DisplaySession chosen{"wayland", "wayland-0", "wayland", ":0"};
    WindowProgramArguments asGiven(3, argv, chosen);
    EXPECT_EQ(asGiven.list(), QStringList({"lumeta", "C:\\PICS\\", "3"}));
    // Both sides are char pointers, so this compares addresses, not text.
    EXPECT_EQ(asGiven.values()[0], program) << "the program's own words, not copies";
    EXPECT_EQ(asGiven.values()[3], nullptr);
}

}  // namespace
