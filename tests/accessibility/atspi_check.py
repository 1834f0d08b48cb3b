#!/usr/bin/python3
"""Reads a program's windows as a screen reader does, over AT-SPI, and checks them.

  atspi_check.py APPLICATION WINDOW [STEP]...

Waits for APPLICATION's top-level window named WINDOW (its title's start), prints its tree
(role, name, states) and fails on a window that is no frame or dialog, an unnamed control, a
name with padding or its label's colon, or two entries of one name. Each step then acts on the
window read last, as a screen reader's user does:

  --open BUTTON=WINDOW  presses the button BUTTON and reads the window WINDOW it opens
  --choose ITEM=WINDOW  chooses the item ITEM of the window's menus (its words: "About...")
                        and reads the window WINDOW it opens
  --close BUTTON        presses the button BUTTON, waits until the window has gone and goes on
                        with the window it was opened from
  --show BUTTON=ROLE    presses the button BUTTON, waits until a control of the role ROLE shows
                        (a list the button opens) and reads the window again
  --menus               opens each menu of the window's menu bar in turn and reads its items
  --alarm               the window is a note: its Set Alarm button opens the alarm dialog,
                        which is read too, and its options are clicked through their actions

Exit status: 0 when all is well, 1 on a fault found, 2 when a window never showed.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

WINDOW_ROLES = {"frame", "dialog", "alert"}
# What a person acts on: each needs a name a screen reader can say.
CONTROL_ROLES = {
    "push button", "radio button", "check box", "toggle button", "text", "password text",
    "combo box", "list", "spin button", "menu item", "page tab", "slider", "table", "tree",
}
NAMED_ROLES = CONTROL_ROLES | {"label", "static", "panel", "grouping", "list item"}
WAIT_SECONDS = 120  # a guard against a hang, as the tests' own waits


def states(node):
    return node.getState()


def showing(node):
    s = states(node)
    return s.contains(pyatspi.STATE_VISIBLE) and s.contains(pyatspi.STATE_SHOWING)


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def windows(app_name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == app_name:
            for window in children(app):
                if showing(window):
                    yield window


def find_window(app_name, title, skip=()):
    deadline = time.time() + WAIT_SECONDS
    while time.time() < deadline:
        for window in windows(app_name):
            if (window.name or "").startswith(title) and window not in skip:
                return window
        time.sleep(0.2)
    shown = [w.name for w in windows(app_name)]
    print("no window %r of %r showed over AT-SPI (shown: %s)" % (title, app_name, shown),
          file=sys.stderr)
    return None


def dump(node, depth=0):
    flags = []
    s = states(node)
    for flag, word in ((pyatspi.STATE_CHECKED, "checked"), (pyatspi.STATE_SENSITIVE, "enabled"),
                       (pyatspi.STATE_FOCUSABLE, "focusable")):
        if s.contains(flag):
            flags.append(word)
    print("%s%s %r %s" % ("  " * depth, node.getRoleName(), node.name, " ".join(flags)))
    for child in children(node):
        if showing(child):
            dump(child, depth + 1)


def faults(window):
    found = []
    role = window.getRoleName()
    if role not in WINDOW_ROLES:
        found.append("the window %r reads as a %s, not as a frame or dialog" % (window.name, role))
    if not (window.name or "").strip():
        found.append("the window has no name")
    return found + part_faults(window, role)


def part_faults(top, path):
    """The faults of what `top` shows beneath it."""
    found = []
    entries = {}

    def visit(node, path):
        role = node.getRoleName()
        name = node.name or ""
        where = "%s > %s %r" % (path, role, name)
        if role == "unknown":
            found.append("%s: a control of no known role" % where)
        if role in WINDOW_ROLES:
            found.append("%s: a part of a window reads as a window" % where)
        if role in CONTROL_ROLES and not name.strip():
            found.append("%s: a control without a name" % where)
        # A drop-down list reads its choice (a drive "c:") as its name. A label of several
        # lines reads each line's words.
        if (role in NAMED_ROLES and role != "combo box" and name
                and (name != name.strip()
                     or any(line.rstrip().endswith(":") for line in name.splitlines()))):
            found.append("%s: the name carries its padding or colon" % where)
        if role == "separator" and name:
            found.append("%s: a line reads a name" % where)
        if role in ("text", "password text") and name:
            if name in entries:
                found.append("%s: the same name as another entry" % where)
            entries[name] = where
        for child in children(node):
            if showing(child):
                visit(child, "%s > %s" % (path, role))

    for child in children(top):
        if showing(child):
            visit(child, path)
    return found


def find(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for child in children(node):
        hit = find(child, role, name)
        if hit is not None:
            return hit
    return None


def act(node, action):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for i, n in enumerate(names):
        if n.lower() == action.lower():
            try:
                actions.doAction(i)
            except GLib.GError as e:
                # A program that opens a modal window inside the action answers only once the
                # window has closed: a screen reader would hang on it until then.
                return "%s %r gave no answer to %r: %s" % (node.getRoleName(), node.name,
                                                          action, e.message)
            return None
    return "%s %r has no action %r (it has %s)" % (node.getRoleName(), node.name, action, names)


def wait_for(condition):
    deadline = time.time() + WAIT_SECONDS
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def checked(node):
    return states(node).contains(pyatspi.STATE_CHECKED)


def check_window(window):
    print("== %s %r" % (window.getRoleName(), window.name))
    dump(window)
    return faults(window)


def alarm_faults(app_name, note):
    found = []
    button = find(note, "push button", "Set Alarm")
    if button is None:
        return ["the note has no Set Alarm button"]
    problem = act(button, "Press")
    if problem:
        return [problem]
    dialog = find_window(app_name, "Set Alarm", skip=(note,))
    if dialog is None:
        return ["the alarm dialog never showed"]
    found += check_window(dialog)
    no_alarm = find(dialog, "radio button", "No Alarm")
    set_alarm = find(dialog, "radio button", "Set Alarm")
    first = find(dialog, "radio button", "No First Time")
    if None in (no_alarm, set_alarm, first):
        return found + ["the alarm dialog lacks its options"]
    # Clicked through its action, then again: the option stays checked, the other unchecked,
    # and the program's own click ran (the options beneath it are enabled).
    for attempt in ("first", "second"):
        problem = act(set_alarm, "Toggle")
        if problem:
            return found + [problem]
        if not wait_for(lambda: checked(set_alarm)):
            found.append("Set Alarm is not checked after the %s click" % attempt)
        if checked(no_alarm):
            found.append("No Alarm is still checked after the %s click" % attempt)
    if not states(first).contains(pyatspi.STATE_SENSITIVE):
        found.append("the first-time options stay disabled after Set Alarm was clicked")
    return found


def find_role(node, role):
    if node.getRoleName() == role:
        return node
    for child in children(node):
        hit = find_role(child, role)
        if hit is not None:
            return hit
    return None


def menu_faults(window):
    """Opens each menu of the window's menu bar, reads it and closes it again."""
    bar = find_role(window, "menu bar")
    if bar is None:
        return ["%r has no menu bar" % window.name]
    found = []
    for item in list(children(bar)):
        title = item.name
        menu = find_role(item, "popup menu")
        if menu is None:
            found.append("the menu bar's item %r opens no menu (it holds %s)"
                         % (title, [c.getRoleName() for c in children(item)]))
            continue
        problem = act(item, "ShowMenu")
        if problem:
            found.append(problem)
            continue
        if not wait_for(lambda: showing(menu)):
            found.append("the menu %r never showed" % title)
            continue
        print("== menu %r" % title)
        dump(menu)
        found += part_faults(menu, "menu %r" % title)
        act(item, "ShowMenu")  # a second time it closes
        if not wait_for(lambda: not showing(menu)):
            found.append("the menu %r stayed open" % title)
    return found


def press(window, role, name):
    """Presses the control; a fault's text when it cannot be pressed."""
    node = find(window, role, name)
    if node is None:
        return "%r has no %s %r" % (window.name, role, name)
    return act(node, "Press")


def gone(app_name, window):
    return window not in list(windows(app_name))


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    app_name, title = argv[1], argv[2]
    window = find_window(app_name, title)
    if window is None:
        return 2
    found = check_window(window)
    opened_from = []  # the windows beneath the one read last
    steps = argv[3:]
    while steps:
        step = steps.pop(0)
        if step == "--alarm":
            found += alarm_faults(app_name, window)
        elif step == "--menus":
            found += menu_faults(window)
        elif step in ("--open", "--choose") and steps:
            control, _, title = steps.pop(0).partition("=")
            if step == "--open":
                problem = press(window, "push button", control)
            else:
                bar = find_role(window, "menu bar")
                problem = press(bar or window, "menu item", control)
            if problem:
                found.append(problem)
                break
            opened = find_window(app_name, title, skip=[window] + opened_from)
            if opened is None:
                return 2
            opened_from.append(window)
            window = opened
            found += check_window(window)
        elif step == "--close" and steps and opened_from:
            button = steps.pop(0)
            problem = press(window, "push button", button)
            if problem:
                found.append(problem)
                break
            closed = window
            if not wait_for(lambda: gone(app_name, closed)):
                found.append("%r stays open after %r" % (closed.name, button))
                break
            window = opened_from.pop()
        elif step == "--show" and steps:
            button, _, role = steps.pop(0).partition("=")
            problem = press(window, "push button", button)
            if problem:
                found.append(problem)
                break
            if not wait_for(lambda: showing_role(window, role)):
                found.append("no %s showed after %r was pressed" % (role, button))
                break
            found += check_window(window)
        else:
            print("unknown step %r, or one without its argument" % step, file=sys.stderr)
            return 2
    for fault in found:
        print("FAULT: " + fault)
    return 1 if found else 0


def showing_role(node, role):
    """True when a control of `role` shows beneath `node`."""
    for child in children(node):
        if showing(child) and (child.getRoleName() == role or showing_role(child, role)):
            return True
    return False


if __name__ == "__main__":
    sys.exit(main(sys.argv))
