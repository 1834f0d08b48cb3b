/*
 * Keeps a model of each window's system menu as a list of captions, made at the first request and
 * dropped with the window. The returned pointer belongs to the map here; callers must not delete
 * it or use it after the window is gone.
 */
#include "platform/gui/SystemMenu.h"

#include <QObject>
#include <QWidget>

#include <map>
#include <memory>

namespace platform {

namespace {

const QStringList& standardMenu()
{
    // Separators take up positions too, so Close is at 6.
    static const QStringList items{"Restore", "Move",  "Size", "Minimize",    "Maximize",
                                   "-",       "Close", "-",    "Switch To..."};
    return items;
}

std::map<QWidget*, std::unique_ptr<SystemMenu>>& menus()
{
    static std::map<QWidget*, std::unique_ptr<SystemMenu>> byWindow;
    return byWindow;
}

}  // namespace

SystemMenu* GetSystemMenu(QWidget* window, bool revert)
{
    if (!window)
        return nullptr;
    auto& byWindow = menus();
    auto it = byWindow.find(window);
    if (it == byWindow.end()) {
        it = byWindow.emplace(window, std::make_unique<SystemMenu>(SystemMenu{standardMenu()}))
                 .first;
        // Without this, a new window at the same address would get the old one's menu.
        QObject::connect(window, &QObject::destroyed, [window] { menus().erase(window); });
    } else if (revert) {
        // Refills the same object, so pointers handed out earlier stay valid.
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
    // Later items move up by one, so several removals should run from the highest position down.
    menu->items.removeAt(position);
    return true;
}

}  // namespace platform
