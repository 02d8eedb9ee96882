#!/usr/bin/env python3
"""A persistent X client for the touch-to-wire benchmark: one connection, XTest events,
no process per event. Presses at (X, Y0), then moves by STEP pixels up and down every
INTERVAL ms, N times, and prints the wall-clock time of each move taken just before it
is sent and flushed to the server ("move T"); then releases. Only the system's libX11 and libXtst
(through ctypes) are used.
Usage: xtest_drag.py X Y0 STEP N INTERVAL_MS"""
import ctypes
import sys
import time

x, y0, step, count, interval = (int(a) for a in sys.argv[1:6])
xlib = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
dpy = xlib.XOpenDisplay(None)
if not dpy:
    sys.exit("no X display")


def move(y):
    xtst.XTestFakeMotionEvent(dpy, -1, x, y, 0)
    xlib.XSync(dpy, 0)


move(y0)
xtst.XTestFakeButtonEvent(dpy, 1, 1, 0)
xlib.XSync(dpy, 0)
time.sleep(0.3)
for i in range(count):
    t = time.time()
    move(y0 - step if i % 2 == 0 else y0 + step)
    print("move %.6f" % t, flush=True)
    time.sleep(interval / 1000.0)
xtst.XTestFakeButtonEvent(dpy, 1, 0, 0)
xlib.XSync(dpy, 0)
xlib.XCloseDisplay(dpy)
