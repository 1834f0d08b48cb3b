#pragma once
// The system menu model: the desktop draws the real menu.
#include <QStringList>

class QWidget;

namespace platform {

constexpr unsigned MF_BYPOSITION = 0x400;

// The system menu of a window: Restore, Move, Size, Minimize, Maximize, separator, Close,
// separator, Switch To... (separators as "-").
// One model per window, dropped when the window is destroyed; revert = true puts the standard
// items back (and returns the model). RemoveMenu counts by position (0-based) with
// MF_BYPOSITION only; an item that is not there gives false.
struct SystemMenu {
    QStringList items;
};
SystemMenu* GetSystemMenu(QWidget* window, bool revert);
bool RemoveMenu(SystemMenu* menu, int position, unsigned flags);

}  // namespace platform
