"""Input through GNOME's mutter for the tests, as its remote desktop
interface (org.gnome.Mutter.RemoteDesktop) gives it:

    remote_desktop.py SOCKET

makes and starts one session on the D-Bus session bus of the environment,
then listens on the Unix socket SOCKET. Mutter ends a session with the bus
connection that made it, so this one process holds it while the tests'
connection lasts, and sends what they ask, one command a line:

    pointer X Y         the pointer to (X, Y) of the screen
    button STROKE       the left button: down, up or tap (both, back to back)
    key KEYSYM STROKE   a key by its X keysym (0xff1b: Escape)
    held KEYSYM         whether the X display of the environment has it held

each answered "ok", with a value where there is one, or "error: why"."""
import ctypes
import socket
import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
BTN_LEFT = 0x110  # evdev's code, which the interface takes
STROKES = {"down": (True,), "up": (False,), "tap": (True, False)}

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(path, interface, method, signature=None, *args, service=SERVICE):
    parameters = GLib.Variant(signature, args) if signature else None
    return bus.call_sync(service, path, interface, method, parameters, None,
                         Gio.DBusCallFlags.NONE, -1, None).unpack()


# Mutter takes its names on the bus as it starts, and the tests start this
# helper once it has given its X display: waited for, a minute at most.
deadline = time.monotonic() + 60
while not call("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
               "(s)", SERVICE, service="org.freedesktop.DBus")[0]:
    if time.monotonic() > deadline:
        sys.exit(SERVICE + " is not on the bus")
    time.sleep(0.05)
session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession")[0]


def notify(method, signature, *args):
    call(session, SERVICE + ".Session", method, signature, *args)


def pointer(x, y):
    # Absolute motion needs a screen cast stream of the session; relative
    # motion is exact, and stops at the screen's edges.
    notify("NotifyPointerMotionRelative", "(dd)", -10000.0, -10000.0)
    notify("NotifyPointerMotionRelative", "(dd)", float(x), float(y))


def button(stroke):
    for down in STROKES[stroke]:
        notify("NotifyPointerButton", "(ib)", BTN_LEFT, down)


def key(keysym, stroke):
    for down in STROKES[stroke]:
        notify("NotifyKeyboardKeysym", "(ub)", int(keysym, 0), down)


x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
display = None


def held(keysym):
    global display
    display = display or x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    code = x11.XKeysymToKeycode(display, int(keysym, 0))
    keys = ctypes.create_string_buffer(32)
    x11.XQueryKeymap(display, keys)
    return str(keys.raw[code // 8] >> (code % 8) & 1)


COMMANDS = {"pointer": pointer, "button": button, "key": key, "held": held}

call(session, SERVICE + ".Session", "Start")
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(1)
connection, _ = server.accept()
for line in connection.makefile():
    name, *words = line.split()
    try:
        answer = COMMANDS[name](*words)
        reply = "ok" + (" " + answer if answer else "")
    except Exception as e:  # the tests read why
        reply = "error: " + str(e).replace("\n", " ")
    connection.sendall((reply + "\n").encode())
