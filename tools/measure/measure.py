#!/usr/bin/env python3
"""Measures the windowed game as a player meets it: memory per screen and per
level, CPU at the idle title, the first frame's time after launch, and the
frames around every screen change.

Each flow starts one game under its own Xvfb server (software renderer, window
framebuffer without GL; a screen with room around the window, as on a desktop,
unless --tight), plays it with xdotool clicks (preloader, title, the
more-games panel, mode choice, a select screen, one level) and reads
/proc/PID for memory and CPU and the game's SK_FRAME_LOG for frame times. Several
builds can be given; they are measured interleaved in one run, so that their
figures sit side by side.

  tools/measure/measure.py --bin before=/path/to/old/stolen-kisses \\
                           --bin after=build/main/stolen-kisses \\
                           [--size 1280x800 --size 1920x1080] [--levels 1-8]

Needs Xvfb, xauth and xdotool (apt-get install xvfb xauth xdotool).
"""
import argparse
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

CANVAS_W, CANVAS_H = 1280, 810
# Places on the design canvas (art/shell_screens.cpp).
PLAY = (640, 452)
OUR_GAMES = (810, 620)
PANEL_CLOSE = (340 + 552, 55 + 38)
EASY, DIFFICULT = (400, 440), (880, 440)


def badge(level):
    return (235 + 270 * ((level - 1) % 4), 420)


def seed_store(data_dir):
    """All levels open, as if played through, so that every level is a click away."""
    os.makedirs(data_dir, exist_ok=True)
    db = sqlite3.connect(os.path.join(data_dir, "levels.db"))
    db.execute("CREATE TABLE record(key TEXT PRIMARY KEY NOT NULL, value REAL)")
    db.execute("PRAGMA application_id=%d" % 0x534B5331)
    db.executemany("INSERT INTO record VALUES (?, ?)", [("selectCnt", 4), ("selectCnt1", 8)])
    db.commit()
    db.close()


def status_kb(pid, field):
    """A memory figure of /proc/PID/status (VmRSS, VmHWM), KiB."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


class Xvfb:
    """An X server whose screen has room around a w x h window (as a desktop
    has), or just the window's size with --tight."""

    room = (320, 240)

    def __init__(self, number, w, h):
        w, h = w + self.room[0], h + self.room[1]
        self.display = ":%d" % number
        self.proc = subprocess.Popen(
            ["Xvfb", self.display, "-screen", "0", "%dx%dx24" % (w, h), "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sock = "/tmp/.X11-unix/X%d" % number
        for _ in range(100):
            if os.path.exists(sock):
                break
            time.sleep(0.05)
        time.sleep(0.2)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Flow:
    """One game from launch to a level."""

    def __init__(self, binary, w, h, data_dir, display, log):
        self.w, self.h, self.display = w, h, display
        env = dict(os.environ, DISPLAY=display, SDL_RENDER_DRIVER="software",
                   SDL_FRAMEBUFFER_ACCELERATION="0", SDL_AUDIODRIVER="dummy", SK_FRAME_LOG=log)
        self.log = log
        self.clicks = []
        self.window = None
        self.t0 = time.time_ns()
        self.proc = subprocess.Popen([binary, "--window", "%dx%d" % (w, h), "--data-dir", data_dir],
                                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def at(self, seconds):
        """Sleeps until `seconds` after launch."""
        left = self.t0 / 1e9 + seconds - time.time()
        if left > 0:
            time.sleep(left)

    def click(self, label, place):
        x = round(place[0] * self.w / CANVAS_W)
        y = round(place[1] * self.h / CANVAS_H)
        env = dict(os.environ, DISPLAY=self.display)
        if self.window is None:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Stolen Kisses"],
                                   env=env, check=True, capture_output=True, text=True)
            self.window = found.stdout.split()[0]
        subprocess.run(["xdotool", "mousemove", "--window", self.window, str(x), str(y)], env=env, check=True)
        time.sleep(0.05)
        self.clicks.append((time.time_ns(), label))
        subprocess.run(["xdotool", "click", "1"], env=env, check=True)

    def rss(self, name=None):
        shots = os.environ.get("MEASURE_SHOTS")
        if shots and name and shutil.which("import"):
            os.makedirs(shots, exist_ok=True)
            subprocess.run(["import", "-window", "root", "-display", self.display,
                            os.path.join(shots, "%dx%d-%s.png" % (self.w, self.h, name.replace(" ", "_")))])
        return status_kb(self.proc.pid, "VmRSS")

    def close(self):
        hwm = status_kb(self.proc.pid, "VmHWM")
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        return hwm

    def frames(self):
        out = []
        with open(self.log) as f:
            for line in f:
                p = line.split()
                if len(p) == 3:
                    out.append((int(p[0]), float(p[1]), p[2]))
        return out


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
        drawn = [f for f in span if f[2] == "D"]
        shown = (drawn[0][0] - t) / 1e6 if drawn else None
        out.append((label, worst, gap, held, shown))
    return out


def run_flow(binary, w, h, level, data_dir, display_no, work, idle_cpu):
    x = Xvfb(display_no, w, h)
    log = os.path.join(work, "frames-%d.log" % display_no)
    g = Flow(binary, w, h, data_dir, ":%d" % display_no, log)
    res = {}
    try:
        g.at(1.5)
        res["preloader"] = g.rss("preloader")
        g.at(6.5)
        res["title"] = g.rss("title")
        t = 6.5
        if idle_cpu:
            a = cpu_ticks(g.proc.pid)
            g.at(16.5)
            b = cpu_ticks(g.proc.pid)
            res["idle_cpu_pct"] = (b - a) / os.sysconf("SC_CLK_TCK") / 10.0 * 100.0
            t = 16.5
        g.click("title -> more games", OUR_GAMES)
        g.at(t + 2.0)
        res["more games"] = g.rss("more games")
        g.click("more games -> title", PANEL_CLOSE)
        g.at(t + 3.5)
        g.click("title -> mode", PLAY)
        g.at(t + 5.5)
        res["mode"] = g.rss("mode")
        hard = level > 4
        g.click("mode -> select" + (" difficult" if hard else " easy"), DIFFICULT if hard else EASY)
        g.at(t + 7.5)
        res["select difficult" if hard else "select easy"] = g.rss("select%d" % level)
        g.click("select -> level%d" % level, badge(level))
        g.at(t + 10.5)
        res["level%d" % level] = g.rss("level%d" % level)
    finally:
        res["peak"] = g.close()
        x.close()
    frames = g.frames()
    drawn = [f for f in frames if f[2] == "D"]
    res["first_frame_ms"] = (drawn[0][0] - g.t0) / 1e6 if drawn else None
    res["changes"] = change_figures(frames, g.clicks)
    return res


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", action="append", required=True, help="LABEL=PATH of a game binary")
    ap.add_argument("--size", action="append", help="window size WxH (default 1280x800 and 1920x1080)")
    ap.add_argument("--levels", default="1-8", help="levels to visit, e.g. 1-8 or 1,5")
    ap.add_argument("--tight", action="store_true", help="a screen of just the window's size")
    args = ap.parse_args()
    if args.tight:
        Xvfb.room = (0, 0)
    bins = [b.split("=", 1) for b in args.bin]
    sizes = [tuple(int(v) for v in s.split("x")) for s in (args.size or ["1280x800", "1920x1080"])]
    if "-" in args.levels:
        a, b = args.levels.split("-")
        levels = list(range(int(a), int(b) + 1))
    else:
        levels = [int(v) for v in args.levels.split(",")]
    for tool in ("Xvfb", "xdotool", "xauth"):
        if not shutil.which(tool):
            sys.exit("measure: %s is missing (apt-get install xvfb xauth xdotool)" % tool)

    work = tempfile.mkdtemp(prefix="sk-measure-")
    display_no = 140
    results = {}  # (label, size) -> {"first_launch": ms, "flows": {level: res}}
    for w, h in sizes:
        for label, path in bins:
            # A first launch on an empty data directory (as a new player's).
            fresh = os.path.join(work, "fresh-%s-%dx%d" % (label, w, h))
            os.makedirs(fresh)
            display_no += 1
            x = Xvfb(display_no, w, h)
            log = os.path.join(work, "first-%d.log" % display_no)
            g = Flow(path, w, h, fresh, ":%d" % display_no, log)
            g.at(3.0)
            g.close()
            x.close()
            drawn = [f for f in g.frames() if f[2] == "D"]
            results[(label, (w, h))] = {
                "first_launch": (drawn[0][0] - g.t0) / 1e6 if drawn else None, "flows": {}}
        for level in levels:
            for label, path in bins:
                data = os.path.join(work, "data-%s-%dx%d-%d" % (label, w, h, level))
                shutil.copytree(os.path.join(work, "fresh-%s-%dx%d" % (label, w, h)), data)
                if os.path.exists(os.path.join(data, "levels.db")):
                    os.remove(os.path.join(data, "levels.db"))
                seed_store(data)
                display_no += 1
                res = run_flow(path, w, h, level, data, display_no, work, idle_cpu=level == levels[0])
                results[(label, (w, h))]["flows"][level] = res
                print("measured %s %dx%d level%d" % (label, w, h, level), file=sys.stderr)
    report(results, bins, sizes, levels)
    shutil.rmtree(work, ignore_errors=True)


def report(results, bins, sizes, levels):
    labels = [b[0] for b in bins]
    mb = lambda kb: "%.1f" % (kb / 1024.0) if kb is not None else "-"
    for w, h in sizes:
        print("\n## %d x %d (software renderer, Xvfb)\n" % (w, h))
        print("| RSS, MiB | " + " | ".join(labels) + " |")
        print("|---|" + "---|" * len(labels))
        rows = ["preloader", "title", "more games", "mode", "select easy", "select difficult"]
        rows += ["level%d" % l for l in levels] + ["peak"]
        for row in rows:
            cells = []
            for label in labels:
                flows = results[(label, (w, h))]["flows"]
                vals = [f[row] for f in flows.values() if row in f]
                if row == "peak":
                    cells.append(mb(max(vals)) if vals else "-")
                else:
                    cells.append(mb(max(vals)) if vals else "-")
            if any(c != "-" for c in cells):
                print("| %s | %s |" % (row, " | ".join(cells)))
        print()
        print("| | " + " | ".join(labels) + " |")
        print("|---|" + "---|" * len(labels))
        first = levels[0]
        cells = []
        for label in labels:
            r = results[(label, (w, h))]["flows"][first]
            cells.append("%.1f %%" % r["idle_cpu_pct"])
        print("| CPU at the idle title (10 s) | %s |" % " | ".join(cells))
        cells = []
        for label in labels:
            v = results[(label, (w, h))]["first_launch"]
            cells.append("%.0f ms" % v if v is not None else "-")
        print("| first frame, first launch (empty data dir) | %s |" % " | ".join(cells))
        cells = []
        for label in labels:
            vs = [f["first_frame_ms"] for f in results[(label, (w, h))]["flows"].values()
                  if f["first_frame_ms"] is not None]
            cells.append("%.0f ms (median of %d), worst %.0f ms" % (sorted(vs)[len(vs) // 2], len(vs), max(vs))
                         if vs else "-")
        print("| first frame, later launches | %s |" % " | ".join(cells))
        print()
        print("| screen change: longest iteration ms / longest gap ms / frames held / click to first new frame ms | " +
              " | ".join(labels) + " |")
        print("|---|" + "---|" * len(labels))
        changes = {}
        for label in labels:
            for level, f in results[(label, (w, h))]["flows"].items():
                for name, worst, gap, held, shown in f["changes"]:
                    changes.setdefault(name, {}).setdefault(label, []).append((worst, gap, held, shown))
        for name in changes:
            cells = []
            for label in labels:
                vals = changes[name].get(label, [])
                if not vals:
                    cells.append("-")
                    continue
                worst = max(v[0] for v in vals)
                gap = max(v[1] for v in vals)
                held = max(v[2] for v in vals)
                shown = [v[3] for v in vals if v[3] is not None]
                cells.append("%.1f / %.1f / %d / %s" % (worst, gap, held, "%.0f" % max(shown) if shown else "-"))
            print("| %s | %s |" % (name, " | ".join(cells)))


if __name__ == "__main__":
    main()
