#!/usr/bin/env python3
"""Measures the windowed game as a player meets it, side by side with the
floor: what the least SDL2 program pays to keep one static picture of the
same size on the same screen (tools/measure/floor.c, built by this tool).

  tools/measure/measure.py [table] --bin main=/path/to/stolen-kisses [--bin new=...]
      [--size 1280x800 --size 1920x1080] [--renderer software --renderer default]
      [--frame-log both|on|off] [--runs 3] [--seconds 30] [--json FILE]

`table` (the default) measures, per window size and renderer, in one launch
of the game each: the first frame after launch; the title standing still;
a click on a level button to the level's first frame; kissing (the mouse held
on the couple); the level in play with its watchers walking and the couple
idle; the memory at the title, in the level and at its peak. Every level is
open (as after playing through). The pointer rests on the level's button
for --hover-ms (50) before the click; --hover-ms 0 presses as it comes, as a
finger does. CPU is the game
process's utime + stime from /proc over the wall time of the window, and the
main thread's alone; wake-ups are the main thread's context switches per
second. A launch with SK_FRAME_LOG adds the frame figures (drawn frames, their
work, held frames, the click to the first frame); a launch without it (or a
build that writes none) gives the process figures alone, so the log's own cost
shows. Every figure is the median of --runs launches, each with the load
average of the machine while it was taken. The floor runs at 30 Hz (for the
moving figures) and still (for the title).

`start` launches each build again and again (--runs) and gives the first
frame after launch and the memory 3 s after it, per renderer.

`report --json FILE` prints the table again from a table run's --json file.

`tour` is the memory tour of every screen and level: RSS per screen, the
first frame, and the frames around each screen change (longest iteration,
longest gap, frames held, click to first new frame).

  tools/measure/measure.py tour --bin LABEL=PATH [--size WxH] [--levels 1-8]

A --size of the form WxH@W2xH2 (table only) launches the game in a W x H
window and resizes the window to W2 x H2 at 3 s, before the title is
measured: the picture keeps its first size, letterboxed into the window (a
player's resized or maximised window); the floor is measured at W2 x H2.

Renderers: `software` is SDL's software renderer presenting straight into the
window (SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0); `default`
sets nothing, so the game chooses as it does for a player.

Each launch has its own Xvfb on a display number the server picks
(-displayfd), a screen with room around the window as a desktop has (--tight:
just the window), and a data directory of its own. The mouse is moved and
pressed through the XTEST extension (libX11 and libXtst, no other tool).
Needs Xvfb, a C compiler and SDL2's development files (for the floor).
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import select
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

CANVAS_W, CANVAS_H = 1280, 810
# Places on the design canvas (art/shell_screens.cpp, art/scenes.cpp).
PLAY = (640, 452)
OUR_GAMES = (810, 620)
PANEL_CLOSE = (340 + 552, 55 + 38)
EASY, DIFFICULT = (400, 440), (880, 440)
COUPLE = (640, 580)
HERE = os.path.dirname(os.path.abspath(__file__))
HZ = os.sysconf("SC_CLK_TCK")

RENDERERS = {
    "software": {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"},
    "default": {},
}
# What would choose for the game, or point it elsewhere.
DROPPED = ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION", "SDL_VIDEODRIVER",
           "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "LP_NUM_THREADS", "WAYLAND_DISPLAY",
           "SK_FRAME_LOG", "STOLEN_KISSES_ASSETS", "XDG_DATA_HOME")


def badge(level):
    return (235 + 270 * ((level - 1) % 4), 420)


# ---------------------------------------------------------------- /proc

def status_kb(pid, field, tid=None):
    """A figure of /proc/PID/status (VmRSS, VmHWM, KiB; voluntary_ctxt_switches)."""
    path = "/proc/%d/task/%d/status" % (pid, tid) if tid else "/proc/%d/status" % pid
    with open(path) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid, tid=None):
    """utime + stime, clock ticks: of the process, or of one of its threads."""
    path = "/proc/%d/task/%d/stat" % (pid, tid) if tid else "/proc/%d/stat" % pid
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def sample(pid):
    """The process's counters at one moment (the main thread's id is the pid)."""
    return {"ns": time.time_ns(), "cpu": cpu_ticks(pid), "main": cpu_ticks(pid, pid),
            "switches": status_kb(pid, "voluntary_ctxt_switches", pid) +
            status_kb(pid, "nonvoluntary_ctxt_switches", pid),
            "load": load_average()}


def window_figures(a, b, frames):
    """Figures over the window between samples a and b; frames: the frame log's
    lines (None without one)."""
    wall = (b["ns"] - a["ns"]) / 1e9
    main_s = (b["main"] - a["main"]) / HZ
    wakes = b["switches"] - a["switches"]
    out = {"seconds": wall,
           "cpu": (b["cpu"] - a["cpu"]) / HZ / wall * 100.0,
           "main": main_s / wall * 100.0,
           "wakes": wakes / wall,
           "ms_per_wake": main_s * 1000.0 / wakes if wakes else None,
           "load": (a["load"] + b["load"]) / 2}
    if frames is not None:
        span = [f for f in frames if a["ns"] <= f[0] <= b["ns"]]
        drawn = [f for f in span if f[2] == "D"]
        out["drawn"] = len(drawn) / wall
        out["ms_drawn"] = statistics.mean(f[1] for f in drawn) if drawn else None
        # The same from /proc: the main thread's CPU per drawn frame.
        out["ms_drawn_proc"] = main_s * 1000.0 / len(drawn) if drawn else None
        out["iterations"] = len(span) / wall
        out["loop"] = sum(f[1] for f in span) / (wall * 1000.0) * 100.0
    return out


# ---------------------------------------------------------------- X

class Xvfb:
    """An X server on a free display number, with a screen that has room
    around a w x h window (as a desktop has), or just its size with --tight."""

    room = (320, 240)

    def __init__(self, w, h):
        r, wr = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wr), "-screen", "0",
             "%dx%dx24" % (w + self.room[0], h + self.room[1]), "-nolisten", "tcp"],
            pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wr)
        number = b""
        until = time.time() + 20
        while not number.endswith(b"\n") and time.time() < until:
            ready, _, _ = select.select([r], [], [], 0.5)
            if ready:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                number += chunk
        os.close(r)
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Pointer:
    """The mouse of one X server, moved and pressed through XTEST, and the
    top-level window of a process found by its _NET_WM_PID."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xt = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                         ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                         ctypes.c_ulong] + [ctypes.c_void_p] * 5
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                            ctypes.c_int, ctypes.c_int] + [ctypes.c_void_p] * 3
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_int, ctypes.c_ulong]
        self.xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = x.XDefaultRootWindow(self.dpy)
        self.pid_atom = x.XInternAtom(self.dpy, b"_NET_WM_PID", 0)

    def window_of(self, pid):
        """(x, y, w, h) on the screen of pid's largest top-level window, or None."""
        found = self._largest(pid)
        return found[1] if found else None

    def resize(self, pid, w, h):
        """Resizes pid's largest top-level window (no window manager here)."""
        found = self._largest(pid)
        if found is None:
            raise RuntimeError("the game's window did not show")
        self.x.XResizeWindow(self.dpy, found[0], w, h)
        self.x.XSync(self.dpy, 0)

    def _largest(self, pid):
        """(window, (x, y, w, h) on the screen) of pid's largest top-level
        window, or None."""
        x = self.x
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return None
        best = None
        for i in range(count.value):
            w = children[i]
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            n, after = ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.POINTER(ctypes.c_ulong)()
            if x.XGetWindowProperty(self.dpy, w, self.pid_atom, 0, 1, 0, 6,  # XA_CARDINAL
                                    ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(n),
                                    ctypes.byref(after), ctypes.byref(data)) != 0:
                continue
            owner = data[0] if n.value else None
            if data:
                x.XFree(data)
            if owner != pid:
                continue
            g = [ctypes.c_uint() for _ in range(4)]
            gx, gy, groot = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            x.XGetGeometry(self.dpy, w, ctypes.byref(groot), ctypes.byref(gx), ctypes.byref(gy),
                           *[ctypes.byref(v) for v in g])
            sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            x.XTranslateCoordinates(self.dpy, w, self.root, 0, 0, ctypes.byref(sx),
                                    ctypes.byref(sy), ctypes.byref(child))
            found = (sx.value, sy.value, g[0].value, g[1].value)
            if best is None or found[2] * found[3] > best[1][2] * best[1][3]:
                best = (w, found)
        if children:
            x.XFree(children)
        return best

    def move(self, x, y):
        self.xt.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        self.x.XSync(self.dpy, 0)

    def button(self, down):
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def click(self):
        """Press and release sent together, so that the game reads both in
        one go (no press look drawn between them)."""
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x.XSync(self.dpy, 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


# ---------------------------------------------------------------- a launch

def game_env(display, renderer, log):
    env = {k: v for k, v in os.environ.items() if k not in DROPPED}
    env.update(RENDERERS[renderer])
    env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy")
    if log:
        env["SK_FRAME_LOG"] = log
    return env


class Launch:
    """One program from its start, on its own X server."""

    def __init__(self, argv, w, h, renderer="software", log=None, room=None):
        self.w, self.h, self.log = w, h, log
        self.x = Xvfb(*(room or (w, h)))
        self.pointer = None
        self.window = None
        self.clicks = []  # (wall ns, label)
        self.t0 = time.time_ns()
        self.proc = subprocess.Popen(argv, env=game_env(self.x.display, renderer, log),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @property
    def pid(self):
        return self.proc.pid

    def at(self, seconds, since=None):
        """Sleeps until `seconds` after the launch (or after `since`, wall ns)."""
        left = (since or self.t0) / 1e9 + seconds - time.time()
        if left > 0:
            time.sleep(left)

    def _place(self, place):
        if self.pointer is None:
            self.pointer = Pointer(self.x.display)
        until = time.time() + 30
        while self.window is None and time.time() < until:
            self.window = self.pointer.window_of(self.pid)
            if self.window is None:
                time.sleep(0.1)
        if self.window is None:
            raise RuntimeError("the game's window did not show")
        wx, wy, ww, wh = self.window
        # The picture (the window's first size) letterboxed into the window.
        scale = min(ww / self.w, wh / self.h)
        bw, bh = self.w * scale, self.h * scale
        bx, by = wx + (ww - bw) / 2, wy + (wh - bh) / 2
        return bx + round(place[0] * bw / CANVAS_W), by + round(place[1] * bh / CANVAS_H)

    def resize(self, w, h):
        """Resizes the game's window to w x h (the picture keeps its size)."""
        self._place((0, 0))
        self.pointer.resize(self.pid, w, h)
        self.window = None

    def click(self, label, place, rest=0.05):
        """Moves the pointer to `place`, lets it rest there `rest` seconds (a
        mouse's hover; 0: the press comes with the move, as a finger's does)
        and clicks."""
        self.pointer_to(place)
        time.sleep(rest)
        self.clicks.append((time.time_ns(), label))
        self.pointer.click()

    def pointer_to(self, place):
        x, y = self._place(place)
        self.pointer.move(x, y)

    def rss(self):
        return status_kb(self.pid, "VmRSS")

    def close(self):
        hwm = status_kb(self.pid, "VmHWM")
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        if self.pointer:
            self.pointer.close()
        self.x.close()
        return hwm

    def frames(self):
        """The frame log's lines: (wall ns, work ms, what); None without a log."""
        if not self.log or not os.path.exists(self.log):
            return None
        out = []
        with open(self.log) as f:
            for line in f:
                p = line.split()
                if len(p) == 3:
                    out.append((int(p[0]), float(p[1]), p[2]))
        return out


def first_drawn(frames, after):
    """ms from `after` (wall ns) to the first frame drawn after it."""
    drawn = [f for f in frames if f[2] == "D" and f[0] >= after]
    return (drawn[0][0] - after) / 1e6 if drawn else None


def held_before_drawn(frames, after):
    """The loop iterations after a click at `after` (wall ns) that held the
    old picture (W) before the first frame drawn after the click."""
    shown = first_drawn(frames, after)
    until = after + shown * 1e6 if shown is not None else float("inf")
    return sum(1 for f in frames if f[2] == "W" and after <= f[0] < until)


# ---------------------------------------------------------------- the table

def warm_data(binary, w, h, work, label):
    """A data directory in which the game has run once (the tune made), so
    that no launch measures the tune's synthesis."""
    data = os.path.join(work, "warm-" + label)
    if os.path.exists(os.path.join(data, "tune.cache")):
        return data
    g = Launch([binary, "--window", "%dx%d" % (w, h), "--data-dir", data], w, h)
    until = time.time() + 90
    while not os.path.exists(os.path.join(data, "tune.cache")) and time.time() < until:
        time.sleep(0.2)
    g.at(2.0, time.time_ns())
    g.close()
    return data


def table_launch(binary, renderer, w, h, log_on, data, work, args, box=None):
    """One launch: title still, click to the level, kissing, the level in play
    (box: the window resized to that size first, the picture letterboxed)."""
    log = os.path.join(work, "frames-%d.log" % time.time_ns()) if log_on else None
    room = (max(w, box[0]), max(h, box[1])) if box else None
    g = Launch([binary, "--window", "%dx%d" % (w, h), "--data-dir", data, "--seed", "1"],
               w, h, renderer, log, room)
    res = {"load_start": load_average()}
    windows = {}
    try:
        if box:
            g.at(3.0)
            g.resize(*box)
        g.at(8.0)
        res["rss_title"] = g.rss()
        a = sample(g.pid)
        g.at(8.0 + args.seconds)
        windows["title"] = (a, sample(g.pid))
        g.click("title -> mode", PLAY)
        time.sleep(2.0)
        g.click("mode -> select", EASY)
        time.sleep(2.5)
        g.click("select -> level", badge(args.level), args.hover_ms / 1000.0)
        clicked = g.clicks[-1][0]
        # The couple sits down 5.6 s after the click; in level 1 the first
        # watcher that catches a kiss looks some 7 s after that.
        g.at(5.5, clicked)
        g.pointer_to(COUPLE)
        g.at(6.0, clicked)
        g.pointer.button(True)
        pressed = time.time_ns()
        g.at(0.3, pressed)
        a = sample(g.pid)
        g.at(0.3 + args.kiss_seconds, pressed)
        windows["kissing"] = (a, sample(g.pid))
        g.pointer.button(False)
        released = time.time_ns()
        g.at(0.5, released)
        a = sample(g.pid)
        g.at(0.5 + args.seconds, released)
        windows["level"] = (a, sample(g.pid))
        res["rss_level"] = g.rss()
    finally:
        res["hwm"] = g.close()
    frames = g.frames()
    for name, (a, b) in windows.items():
        res[name] = window_figures(a, b, frames)
    if frames is not None:
        res["first_frame_ms"] = first_drawn(frames, g.t0)
        t = clicked
        span = [f for f in frames if t <= f[0] <= t + 3e9]
        res["click_ms"] = first_drawn(span, t)
        res["held"] = held_before_drawn(span, t)
        res["longest_ms"] = max((f[1] for f in span), default=None)
    return res


def floor_launch(floor, w, h, hz, seconds):
    g = Launch([floor, str(w), str(h), str(hz)], w, h, "software")
    res = {}
    try:
        g.at(2.0)
        a = sample(g.pid)
        g.at(2.0 + seconds)
        res["window"] = window_figures(a, sample(g.pid), None)
        res["rss"] = g.rss()
    finally:
        res["hwm"] = g.close()
    return res


def build_floor(work):
    out = os.path.join(work, "floor")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run([os.environ.get("CC", "cc"), "-O2", "-o", out, os.path.join(HERE, "floor.c")] +
                   flags, check=True)
    return out


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def table(args, bins, sizes):
    work = tempfile.mkdtemp(prefix="sk-measure-")
    floor = build_floor(work)
    logs = {"both": [True, False], "on": [True], "off": [False]}[args.frame_log]
    variants = [(label, path, r, log) for r in args.renderer for log in logs
                for label, path in bins]
    raw = {}  # "WxH" -> {"floor30": [..], "floor0": [..], variant key: [..]}
    for run in range(args.runs):
        for dims in sizes:
            w, h = dims[:2]
            box = dims[2:] or None
            size = "%dx%d" % (w, h) + ("@%dx%d" % box if box else "")
            fw, fh = box or (w, h)
            per = raw.setdefault(size, {})
            per.setdefault("floor30", []).append(floor_launch(floor, fw, fh, 30, args.seconds))
            per.setdefault("floor0", []).append(floor_launch(floor, fw, fh, 0, min(args.seconds, 10)))
            for label, path, r, log in variants:
                data = os.path.join(work, "data-%s-%s-%s-%d-%d" % (label, r, size, log, run))
                shutil.copytree(warm_data(path, w, h, work, label), data)
                seed_store(data)
                key = "%s %s%s" % (label, r, "" if log else ", no frame log")
                per.setdefault(key, []).append(table_launch(path, r, w, h, log, data, work, args,
                                                            box))
                print("measured %s %s, run %d of %d" % (key, size, run + 1, args.runs),
                      file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"args": vars(args), "bins": bins, "raw": raw}, f, indent=1)
    print(table_report(raw, args))


def report(args):
    """The table again from the figures a table run wrote with --json."""
    with open(args.json) as f:
        saved = json.load(f)
    print(table_report(saved["raw"], argparse.Namespace(**saved["args"])))


def fmt(v, form, unit=""):
    return form % v + unit if v is not None else "-"


def table_report(raw, args):
    out = []
    for size, per in raw.items():
        keys = [k for k in per if not k.startswith("floor")]
        out.append("\n## %s, Xvfb, medians of %d launches\n" % (size.replace("x", " x "), args.runs))
        f30 = median(f["window"]["cpu"] for f in per["floor30"])
        f0 = median(f["window"]["cpu"] for f in per["floor0"])

        def row(name, get, form, unit="", floor=None, goal=None):
            cells = [fmt(median(get(s) for s in per[k]), form, unit) for k in keys]
            out.append("| %s | %s | %s | %s |" % (name, " | ".join(cells), floor or "", goal or ""))

        def header(title):
            out.append("\n| %s | %s | floor | goal |" % (title, " | ".join(keys)))
            out.append("|---|" + "---|" * (len(keys) + 2))

        def load(get):
            cells = []
            for k in keys:
                vs = [get(s) for s in per[k]]
                cells.append("%.1f-%.1f" % (min(vs), max(vs)) if vs else "-")
            out.append("| load average (1 min) | %s | | |" % " | ".join(cells))

        for name, title, seconds in (
                ("level", "level %d in play, watchers walking, couple idle" % args.level, args.seconds),
                ("kissing", "kissing (level %d)" % args.level, args.kiss_seconds),
                ("title", "the title standing still", args.seconds)):
            header("%s (%g s)" % (title, seconds))
            still = name == "title"
            fl = f0 if still else f30
            floor_label = "%s (%s)" % (fmt(fl, "%.1f", " %"), "still" if still else "30 Hz")
            goal = "under 0.3 %, no wake-ups" if still else fmt(2 * f30, "at most %.1f", " %")
            row("CPU, process, % of a core", lambda s: s[name]["cpu"], "%.1f", " %", floor_label, goal)
            row("CPU, main thread", lambda s: s[name]["main"], "%.1f", " %")
            fw = median(f["window"]["wakes"] for f in per["floor0" if still else "floor30"])
            row("wake-ups/s (main thread's context switches)", lambda s: s[name]["wakes"], "%.0f", "",
                fmt(fw, "%.0f"))
            row("ms of main-thread CPU per wake-up", lambda s: s[name]["ms_per_wake"], "%.2f")
            row("drawn frames/s (frame log)", lambda s: s[name].get("drawn"), "%.1f")
            row("ms per drawn frame: frame log's work", lambda s: s[name].get("ms_drawn"), "%.2f")
            row("ms per drawn frame: main-thread CPU / frames", lambda s: s[name].get("ms_drawn_proc"),
                "%.2f")
            row("loop iterations/s (frame log)", lambda s: s[name].get("iterations"), "%.0f")
            load(lambda s: s[name]["load"])

        header("start, the click, memory")
        row("first frame after launch, ms", lambda s: s.get("first_frame_ms"), "%.0f")
        row("click on a level button to its first frame, ms", lambda s: s.get("click_ms"), "%.0f",
            "", None, "under 50 ms")
        row("loop iterations that held the old picture for the level's art", lambda s: s.get("held"),
            "%.0f")
        row("longest loop iteration after that click, ms", lambda s: s.get("longest_ms"), "%.1f")
        rss30 = median(f["rss"] for f in per["floor30"]) / 1024.0
        row("RSS at the title, MiB", lambda s: s["rss_title"] / 1024.0, "%.1f", "", "%.1f" % rss30)
        row("RSS in the level, MiB", lambda s: s["rss_level"] / 1024.0, "%.1f")
        row("peak RSS (VmHWM), MiB", lambda s: s["hwm"] / 1024.0, "%.1f", "",
            "%.1f" % (median(f["hwm"] for f in per["floor30"]) / 1024.0))
        load(lambda s: s["load_start"])
    return "\n".join(out)


# ---------------------------------------------------------------- the start

def start(args, bins, sizes):
    """Launch after launch: the first frame and the memory 3 s after launch."""
    work = tempfile.mkdtemp(prefix="sk-measure-")
    raw = {}
    for run in range(args.runs):
        for w, h in sizes:
            for r in args.renderer:
                for label, path in bins:
                    data = os.path.join(work, "data-%s-%d" % (label, time.time_ns()))
                    shutil.copytree(warm_data(path, w, h, work, label), data)
                    log = os.path.join(work, "start-%d.log" % time.time_ns())
                    g = Launch([path, "--window", "%dx%d" % (w, h), "--data-dir", data], w, h, r, log)
                    load = load_average()
                    g.at(3.0)
                    rss = g.rss()
                    g.close()
                    frames = g.frames()
                    raw.setdefault((w, h), {}).setdefault("%s %s" % (label, r), []).append(
                        (first_drawn(frames, g.t0) if frames else None, rss, load))
    shutil.rmtree(work, ignore_errors=True)
    for (w, h), per in raw.items():
        print("\n## %d x %d, Xvfb, medians of %d launches\n" % (w, h, args.runs))
        print("| | first frame after launch, ms | RSS 3 s after launch, MiB | load average (1 min) |")
        print("|---|---|---|---|")
        for key, runs in per.items():
            print("| %s | %s | %.1f | %.1f-%.1f |" % (
                key, fmt(median(v[0] for v in runs), "%.0f"), median(v[1] for v in runs) / 1024.0,
                min(v[2] for v in runs), max(v[2] for v in runs)))


# ---------------------------------------------------------------- the tour

def seed_store(data_dir):
    """All levels open, as if played through, so that every level is a click away."""
    os.makedirs(data_dir, exist_ok=True)
    path = os.path.join(data_dir, "levels.db")
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE record(key TEXT PRIMARY KEY NOT NULL, value REAL)")
    db.execute("PRAGMA application_id=%d" % 0x534B5331)
    db.executemany("INSERT INTO record VALUES (?, ?)", [("selectCnt", 4), ("selectCnt1", 8)])
    db.commit()
    db.close()


def change_figures(frames, clicks, window_s=2.0):
    """Per click, over the window_s after it: the longest loop iteration (its
    work, ms), the longest wall-clock gap between two iterations (ms; a stall
    of any kind shows here), the frames that held the old picture while the
    new one's art was made, and the time from the click to the first frame
    drawn after it (ms)."""
    out = []
    for t, label in clicks:
        span = [f for f in frames if t <= f[0] <= t + window_s * 1e9]
        worst = max((f[1] for f in span), default=0.0)
        gap = max(((b[0] - a[0]) / 1e6 for a, b in zip(span, span[1:])), default=0.0)
        held = sum(1 for f in span if f[2] == "W")
        out.append((label, worst, gap, held, first_drawn(span, t)))
    return out


def tour_flow(binary, renderer, w, h, level, data, work):
    log = os.path.join(work, "tour-%d.log" % time.time_ns())
    g = Launch([binary, "--window", "%dx%d" % (w, h), "--data-dir", data], w, h, renderer, log)
    res = {}
    try:
        g.at(1.5)
        res["preloader"] = g.rss()
        g.at(6.5)
        res["title"] = g.rss()
        t = 6.5
        g.click("title -> more games", OUR_GAMES)
        g.at(t + 2.0)
        res["more games"] = g.rss()
        g.click("more games -> title", PANEL_CLOSE)
        g.at(t + 3.5)
        g.click("title -> mode", PLAY)
        g.at(t + 5.5)
        res["mode"] = g.rss()
        hard = level > 4
        g.click("mode -> select" + (" difficult" if hard else " easy"), DIFFICULT if hard else EASY)
        g.at(t + 7.5)
        res["select difficult" if hard else "select easy"] = g.rss()
        g.click("select -> level%d" % level, badge(level))
        g.at(t + 10.5)
        res["level%d" % level] = g.rss()
    finally:
        res["peak"] = g.close()
    frames = g.frames() or []
    res["first_frame_ms"] = first_drawn(frames, g.t0)
    res["changes"] = change_figures(frames, g.clicks)
    return res


def tour(args, bins, sizes):
    if "-" in args.levels:
        a, b = args.levels.split("-")
        levels = list(range(int(a), int(b) + 1))
    else:
        levels = [int(v) for v in args.levels.split(",")]
    work = tempfile.mkdtemp(prefix="sk-measure-")
    renderer = args.renderer[0]
    results = {}
    for w, h in sizes:
        for label, path in bins:
            results[(label, (w, h))] = {}
        for level in levels:
            for label, path in bins:
                data = os.path.join(work, "data-%s-%dx%d-%d" % (label, w, h, level))
                shutil.copytree(warm_data(path, w, h, work, label), data)
                seed_store(data)
                results[(label, (w, h))][level] = tour_flow(path, renderer, w, h, level, data, work)
                print("measured %s %dx%d level%d" % (label, w, h, level), file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    tour_report(results, [b[0] for b in bins], sizes, levels, renderer)


def tour_report(results, labels, sizes, levels, renderer):
    mb = lambda kb: "%.1f" % (kb / 1024.0)
    for w, h in sizes:
        print("\n## %d x %d (%s renderer, Xvfb)\n" % (w, h, renderer))
        print("| RSS, MiB | " + " | ".join(labels) + " |")
        print("|---|" + "---|" * len(labels))
        rows = ["preloader", "title", "more games", "mode", "select easy", "select difficult"]
        rows += ["level%d" % l for l in levels] + ["peak"]
        for name in rows:
            cells = []
            for label in labels:
                vals = [f[name] for f in results[(label, (w, h))].values() if name in f]
                cells.append(mb(max(vals)) if vals else "-")
            if any(c != "-" for c in cells):
                print("| %s | %s |" % (name, " | ".join(cells)))
        print()
        cells = []
        for label in labels:
            vs = [f["first_frame_ms"] for f in results[(label, (w, h))].values()
                  if f["first_frame_ms"] is not None]
            cells.append("%.0f ms (median of %d), worst %.0f ms" % (statistics.median(vs), len(vs), max(vs))
                         if vs else "-")
        print("| first frame after launch | %s |" % " | ".join(cells))
        print()
        print("| screen change: longest iteration ms / longest gap ms / frames held / "
              "click to first new frame ms | " + " | ".join(labels) + " |")
        print("|---|" + "---|" * len(labels))
        changes = {}
        for label in labels:
            for f in results[(label, (w, h))].values():
                for name, worst, gap, held, shown in f["changes"]:
                    changes.setdefault(name, {}).setdefault(label, []).append((worst, gap, held, shown))
        for name in changes:
            cells = []
            for label in labels:
                vals = changes[name].get(label, [])
                if not vals:
                    cells.append("-")
                    continue
                shown = [v[3] for v in vals if v[3] is not None]
                cells.append("%.1f / %.1f / %d / %s" % (max(v[0] for v in vals), max(v[1] for v in vals),
                                                       max(v[2] for v in vals),
                                                       "%.0f" % max(shown) if shown else "-"))
            print("| %s | %s |" % (name, " | ".join(cells)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", nargs="?", default="table", choices=["table", "start", "tour", "report"])
    ap.add_argument("--bin", action="append", default=[], help="LABEL=PATH of a game binary")
    ap.add_argument("--size", action="append", help="window size WxH (default 1280x800 and 1920x1080)")
    ap.add_argument("--renderer", action="append", choices=sorted(RENDERERS),
                    help="software and/or default (default: both; the tour: the first given, else software)")
    ap.add_argument("--frame-log", default="both", choices=["both", "on", "off"],
                    help="launches with SK_FRAME_LOG, without it, or both (default)")
    ap.add_argument("--runs", type=int, default=3, help="launches per figure (medians)")
    ap.add_argument("--seconds", type=float, default=30, help="length of the still and in-play windows")
    ap.add_argument("--kiss-seconds", type=float, default=5.5,
                    help="length of the kissing window (ends before level 1's first catch)")
    ap.add_argument("--level", type=int, default=1, help="the level played (table)")
    ap.add_argument("--hover-ms", type=float, default=50,
                    help="how long the pointer rests on the level's button before the click "
                         "(table; 0: it comes and presses at once, as a finger does)")
    ap.add_argument("--levels", default="1-8", help="levels to visit (tour), e.g. 1-8 or 1,5")
    ap.add_argument("--tight", action="store_true", help="a screen of just the window's size")
    ap.add_argument("--json", help="table: also write every launch's figures to this file; "
                    "report: the file to print the table from")
    args = ap.parse_args()
    if args.mode == "report":
        if not args.json:
            sys.exit("measure: report needs --json FILE")
        return report(args)
    if not args.bin:
        sys.exit("measure: give at least one --bin LABEL=PATH")
    if args.tight:
        Xvfb.room = (0, 0)
    bins = [b.split("=", 1) for b in args.bin]
    for label, path in bins:
        if not os.access(path, os.X_OK):
            sys.exit("measure: %s is not a program" % path)
    sizes = [tuple(int(v) for part in s.split("@") for v in part.split("x"))
             for s in (args.size or ["1280x800", "1920x1080"])]
    if args.mode != "table" and any(len(d) != 2 for d in sizes):
        ap.error("WxH@W2xH2 sizes are for the table only")
    if not args.renderer:
        args.renderer = ["software"] if args.mode == "tour" else ["software", "default"]
    for tool in ("Xvfb", "pkg-config"):
        if not shutil.which(tool):
            sys.exit("measure: %s is missing (apt-get install xvfb pkg-config libsdl2-dev)" % tool)
    {"table": table, "start": start, "tour": tour}[args.mode](args, bins, sizes)


if __name__ == "__main__":
    main()
