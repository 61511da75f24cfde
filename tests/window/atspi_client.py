#!/usr/bin/python3
"""Reads the calculator window through the desktop's accessibility bus, as a
screen reader does, and checks what it finds.

Run inside a session bus (dbus-run-session) on an X display, with the
system's python3 (GObject introspection and the Atspi typelib):

    atspi_client.py QUILLIX PORTRAIT_KEYS LANDSCAPE_KEYS

It starts QUILLIX itself, so that the window joins this session's bus, and
checks: the application is there with its frame; every key of the portrait
face is a push button with a name of its own and a "click" action; the
display reads 0.0000, and clicking 7 makes it read 7 with a text-changed
event and a notification of 7 shown (what screen readers speak); the frame is active once the window has the
keyboard; Tab sends a key's focused-state event; Ctrl+R turns the window and
the buttons become those of the landscape face. It exits 0 when every check
holds, 1 with the failures on stderr otherwise.
The bus is asynchronous: listeners are registered before anything is done,
and every check polls with a deadline.
"""

import os
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# The action's name is read through the call every version of the typelib
# has, deprecated or not.
warnings.filterwarnings("ignore", category=DeprecationWarning)

DEADLINE = 20.0
failures = []
events = []
menu_events = []  # the popup menus that said they are shown


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(predicate, seconds=DEADLINE):
    """Polls until predicate() gives something true; gives it, or None."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        try:
            found = predicate()
        except GLib.Error:
            found = None  # an object replaced while it was read
        if found:
            return found
        time.sleep(0.05)
    return None


def on_event(event):
    try:
        source = event.source.get_name() if event.source else ""
        role = event.source.get_role() if event.source else None
    except GLib.Error:
        source, role = "", None
    events.append((event.type, event.detail1, source, role))
    if event.type == "object:state-changed:showing" and role == Atspi.Role.POPUP_MENU:
        menu_events.append(event.source)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Quillix":
            return app
    return None


def frame_of(app):
    return app.get_child_at_index(0) if app.get_child_count() > 0 else None


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def buttons(frame):
    return [c for c in children(frame) if c.get_role() == Atspi.Role.PUSH_BUTTON]


def display(frame):
    for c in children(frame):
        if c.get_role() == Atspi.Role.LABEL and c.get_description() == "display":
            return c
    return None


def display_text(frame):
    label = display(frame)
    if label is None:
        return None
    return Atspi.Text.get_text(label, 0, -1)


def xdotool(*words):
    subprocess.run(["xdotool", *words], check=False, capture_output=True, timeout=10)


def check_buttons(frame, expected, face):
    keys = buttons(frame)
    check(len(keys) == expected, f"{face}: {len(keys)} push buttons, not {expected}")
    names = [k.get_name() for k in keys]
    check(len(set(names)) == len(names), f"{face}: names repeat: {sorted(names)}")
    check("" not in names, f"{face}: a button without a name")
    for key in keys:
        actions = [Atspi.Action.get_action_name(key, i) for i in range(Atspi.Action.get_n_actions(key))]
        check("click" in actions, f"{face}: {key.get_name()} has no click action: {actions}")
    return names


def turn_accessibility_on():
    """Says on the session bus that assistive technology is in use, as a
    screen reader does when it starts: toolkits join the bus only then."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 5000, None)


MENU_ITEMS = ["Copy X", "Paste into X", "Copy the program", "Memory window", "Special keystrokes page",
              "Open a program file…", "Save the program as a file…", "Zoom in",
              "Zoom out", "Actual size", "Turn the calculator", "Keyboard shortcuts", "Help",
              "About Quillix", "Quit"]


def shown_menus():
    """The popup menus shown since the events were cleared, as a screen
    reader hears of them (a popup is no child of the application)."""
    found = []
    for kind, detail, _, role in events:
        if kind == "object:state-changed:showing" and detail == 1 and role == Atspi.Role.POPUP_MENU:
            found.append(True)
    return found


def check_menu(app, window, gesture, how):
    """The gesture opens the window's menu with every command named; Escape
    closes it."""
    xdotool("mousemove", "--window", window, "40", "80")
    events.clear()
    menu_events.clear()
    xdotool(*gesture)
    opened = wait_for(lambda: [m for m in menu_events if m.get_role() == Atspi.Role.POPUP_MENU
                               and m.get_state_set().contains(Atspi.StateType.SHOWING)], 5)
    if check(opened, f"{how}: no menu shown on the bus: {events}"):
        items = [c for c in children(opened[0]) if c is not None
                 and c.get_role() == Atspi.Role.MENU_ITEM]
        names = [item.get_name().split("\t")[0] for item in items]
        missing = [n for n in MENU_ITEMS if n not in names]
        check(not missing, f"{how}: the menu lacks {missing}: {names}")
    xdotool("key", "Escape")
    closed = wait_for(lambda: not opened or not opened[0].get_state_set().contains(
        Atspi.StateType.SHOWING), 5)
    check(closed, f"{how}: Escape left the menu open")


def main():
    binary, portrait_keys, landscape_keys = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    turn_accessibility_on()
    listener = Atspi.EventListener.new(on_event)
    for kind in (
        "object:state-changed:focused",
        "object:children-changed",
        "object:text-changed:insert",
        "object:announcement",
        "object:state-changed:showing",
    ):
        listener.register(kind)

    window = subprocess.Popen([binary], env=os.environ.copy())
    try:
        app = wait_for(application)
        if not check(app is not None, "the application Quillix is not on the bus"):
            return
        frame = wait_for(lambda: frame_of(app))
        check(frame is not None and frame.get_role() == Atspi.Role.FRAME, "no frame")
        if frame is None:
            return
        names = check_buttons(frame, portrait_keys, "portrait")
        check(wait_for(lambda: display_text(frame) == "0.0000", 5) is not None,
              f"the display reads {display_text(frame)!r} at the start, not '0.0000'")

        seven = [k for k in buttons(frame) if k.get_name() == "7"]
        if check(len(seven) == 1, "no button named 7"):
            Atspi.Action.do_action(seven[0], 0)
            check(wait_for(lambda: display_text(frame) == "7", 5) is not None,
                  f"after clicking 7 the display reads {display_text(frame)!r}")
            inserted = wait_for(lambda: [e for e in events
                                         if e[0].startswith("object:text-changed:insert")
                                         and e[2] == "7"], 5)
            check(inserted, f"no text-changed event from the display: {events}")
            announced = wait_for(lambda: [e for e in events
                                          if e[0] == "object:state-changed:showing"
                                          and e[1] == 1 and e[2] == "7"
                                          and e[3] == Atspi.Role.NOTIFICATION], 5)
            check(announced, f"no notification of the display's value: {events}")

        window_id = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quillix$"],
            capture_output=True, text=True, timeout=10).stdout.split()
        if not check(window_id, "xdotool does not find the window"):
            return
        xdotool("windowfocus", "--sync", window_id[0])
        active = wait_for(lambda: frame.get_state_set().contains(Atspi.StateType.ACTIVE), 5)
        check(active, "the window has the keyboard, its frame is not active")
        xdotool("key", "--window", window_id[0], "Tab")
        focused = wait_for(lambda: [e for e in events if e[0] == "object:state-changed:focused"
                                    and e[1] == 1 and e[3] == Atspi.Role.PUSH_BUTTON], 5)
        check(focused, "Tab: no focused-state event from a key")

        check_menu(app, window_id[0], ["click", "--window", window_id[0], "3"], "a right click")
        check_menu(app, window_id[0], ["key", "--window", window_id[0], "shift+F10"], "Shift+F10")

        events.clear()
        xdotool("key", "--window", window_id[0], "ctrl+r")
        turned = wait_for(lambda: len(buttons(frame)) == landscape_keys
                          and set(k.get_name() for k in buttons(frame)) != set(names))
        check(turned, f"ctrl+r: {len(buttons(frame))} buttons, the landscape face has "
              f"{landscape_keys} others")
        check(wait_for(lambda: any(e[0].startswith("object:children-changed") for e in events),
                       5), "ctrl+r: no children-changed event")
        if turned:
            check_buttons(frame, landscape_keys, "landscape")
    finally:
        window.terminate()
        try:
            window.wait(10)
        except subprocess.TimeoutExpired:
            window.kill()


if __name__ == "__main__":
    main()
    for failure in failures:
        print(failure, file=sys.stderr)
    print("all checks hold" if not failures else f"{len(failures)} checks failed")
    sys.exit(1 if failures else 0)
