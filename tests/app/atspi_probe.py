#!/usr/bin/python3
# Reads the accessibility tree of the program with process id <pid> over AT-SPI, as a screen reader
# does, with pyatspi, and acts on its controls as a screen reader does.
#
# Usage: atspi_probe.py <pid>
# Prints "ready" once the program is on the accessibility bus (exit status 2 when it is not within
# 20 s), then answers one command a line on standard input with one line:
#   dump           "tree " and a JSON array: every node of the program's tree, depth first
#   act <name>     does the first action of the showing node named <name>: "acted" or "failed <why>"
# and meanwhile prints "event " and a JSON object for each node of the program that comes up or
# goes (object:state-changed:showing). Ends when standard input closes.
import json
import sys
import time

import pyatspi
from gi.repository import GLib


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        for app in desktop:
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.05)
    sys.exit(2)


def describe(node):
    states = node.getState()
    return {
        "role": node.getRoleName(),
        "name": node.name,
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "checked": states.contains(pyatspi.STATE_CHECKED),
    }


def walk(node, found):
    found.append(describe(node))
    for child in node:
        if child is not None:
            walk(child, found)
    return found


def showing(node, name):
    if node.name == name and node.getState().contains(pyatspi.STATE_SHOWING):
        return node
    for child in node:
        if child is not None:
            hit = showing(child, name)
            if hit is not None:
                return hit
    return None


def act(app, name):
    control = showing(app, name)
    if control is None:
        return f"failed no showing node named {name!r}"
    try:
        return "acted" if control.queryAction().doAction(0) else "failed the action was refused"
    except NotImplementedError:
        return f"failed {name!r} has no actions"


def main():
    pid = int(sys.argv[1])
    app = application(pid)

    def heard(event):
        try:
            if event.source.get_process_id() != pid:
                return
            line = {"type": event.type, "detail1": event.detail1, **describe(event.source)}
        except Exception:  # the node went away meanwhile
            return
        print("event " + json.dumps(line), flush=True)

    def command(_source, _condition):
        line = sys.stdin.readline()
        if not line:
            pyatspi.Registry.stop()
            return False
        words = line.strip().split(" ", 1)
        if words[0] == "dump":
            print("tree " + json.dumps(walk(app, [])[1:]), flush=True)
        elif words[0] == "act" and len(words) == 2:
            print(act(app, words[1]), flush=True)
        else:
            print(f"failed unknown command {line.strip()!r}", flush=True)
        return True

    pyatspi.Registry.registerEventListener(heard, "object:state-changed:showing")
    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP, command)
    print("ready", flush=True)
    pyatspi.Registry.start()


main()
