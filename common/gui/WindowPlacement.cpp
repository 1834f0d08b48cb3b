/*
 * Centres windows by computing in twips, the unit in which sizes are read and positions set.
 * CentreOnScreen uses the screen's size, while CentreOver uses the parent's place and then holds
 * the child within the screen.
 */
#include "common/gui/WindowPlacement.h"

#include "platform/runtime/Ui.h"
#include "platform/gui/Windows.h"

#include <QRect>
#include <algorithm>
#include <cmath>

using namespace platform;

namespace {
// Halving can leave half a twip, which is rounded to the nearest whole one, away from zero.
int RoundTwips(double v) { return static_cast<int>(std::lround(v)); }
}

void CentreOnScreen(QWidget* window)
{
    UserInterface().SetMousePointer(Pointer::Hourglass);
    const QRect screen = UserInterface().ScreenTwips();
    const QRect win = WindowTwips(window);
    MoveWindowTwips(window, RoundTwips(screen.width() / 2.0 - win.width() / 2.0),
                    RoundTwips(screen.height() / 2.0 - win.height() / 2.0));
    UserInterface().SetMousePointer(Pointer::Default);
}

void CentreOver(QWidget* parent, QWidget* child)
{
    const QRect over = WindowTwips(parent);
    const QRect placed = WindowTwips(child);
    // Over a window near the screen's edge the dialog stays whole on the screen.
    const QRect screen = UserInterface().ScreenTwips();
    const auto onScreen = [](int at, int size, int first, int room) {
        // The outer max wins when the window is larger than the screen, keeping its left or top
        // edge visible.
        return std::max(first, std::min(at, first + room - size));
    };
    MoveWindowTwips(child,
                    onScreen(RoundTwips(over.left() + over.width() / 2.0 - placed.width() / 2.0),
                             placed.width(), screen.left(), screen.width()),
                    onScreen(RoundTwips(over.top() + over.height() / 2.0 - placed.height() / 2.0),
                             placed.height(), screen.top(), screen.height()));
}
