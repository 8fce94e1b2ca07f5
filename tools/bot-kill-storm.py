#!/usr/bin/env python3
"""Kills the windowed game with SIGKILL at random moments of the autoplay
bot's play and checks that no saved value is lost or goes back.

Each chain has its own Xvfb server and its own data directory. Over and over
it starts `stolen-kisses --window 1280x810 --autoplay --autoplay-speed S` on
that directory (a fresh seed each time, so the bot's climb starts in either
mode), kills it with SIGKILL after a random time, reads the store's record
(levels.db) and compares it with the reading before: every key saved before
is still there, and no unlock count, score or play time is smaller. The game
must die by the kill, never end by itself.

  tools/bot-kill-storm.py [--kills 500] [--chains 3] [--speed 20] [--most 30]
                      [--bin build/main/stolen-kisses]

--most is the longest time (wall seconds) before a kill; each kill falls
uniformly between 0.2 s and it. Needs Xvfb (apt-get install xvfb).
"""
import argparse
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

# The store's keys whose values only grow: the unlock counts, and each
# level's score and play time.
GROWING = ("selectCnt", "selectCnt1", "levelScore", "tcount")


def start_xvfb():
    """An Xvfb server on a free display number from :200 to :299."""
    for _ in range(50):
        n = random.randint(200, 299)
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return proc, f":{n}"
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    raise RuntimeError("no free X display from :200 to :299")


def read_record(data_dir):
    """The store's record as a dict (empty before the first save)."""
    path = os.path.join(data_dir, "levels.db")
    if not os.path.exists(path):
        return {}
    db = sqlite3.connect(path)
    try:
        return {k: v for k, v in db.execute("SELECT key, value FROM record")}
    finally:
        db.close()


def compare(before, after):
    """What went wrong between two readings (an empty list when nothing)."""
    faults = []
    for key, old in before.items():
        if key not in after:
            faults.append(f"{key} was saved as {old} and is gone")
        elif key.rstrip("0123456789") in GROWING and after[key] < old:
            faults.append(f"{key} went back from {old} to {after[key]}")
    return faults


class Chain(threading.Thread):
    def __init__(self, index, kills, args, results):
        super().__init__()
        self.index, self.kills, self.args, self.results = index, kills, args, results

    def run(self):
        out = {"kills": 0, "changed": 0, "faults": [], "ended": [], "record": {}}
        self.results[self.index] = out
        xvfb, display = start_xvfb()
        data = tempfile.mkdtemp(prefix=f"sk-bot-storm-{self.index}-")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("WAYLAND_DISPLAY", None)
        try:
            before = read_record(data)
            for k in range(self.kills):
                seed = random.getrandbits(32)
                game = subprocess.Popen(
                    [self.args.bin, "--window", "1280x810", "--data-dir", data, "--autoplay",
                     "--autoplay-speed", str(self.args.speed), "--seed", str(seed)],
                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                time.sleep(random.uniform(0.2, self.args.most))
                if game.poll() is None:
                    game.send_signal(signal.SIGKILL)
                _, err = game.communicate()
                if game.returncode != -signal.SIGKILL:
                    out["ended"].append(f"kill {k}: ended by itself with {game.returncode}: "
                                        f"{err.decode(errors='replace').strip()[-300:]}")
                after = read_record(data)
                for f in compare(before, after):
                    out["faults"].append(f"chain {self.index}, kill {k} (seed {seed}): {f}")
                out["kills"] += 1
                out["changed"] += after != before
                before = after
            out["record"] = before
        finally:
            xvfb.terminate()
            xvfb.wait()
            subprocess.run(["rm", "-rf", data])


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--kills", type=int, default=500)
    p.add_argument("--chains", type=int, default=3, choices=[1, 2, 3])
    p.add_argument("--speed", type=int, default=20)
    p.add_argument("--most", type=float, default=30.0)
    p.add_argument("--bin", default="build/main/stolen-kisses")
    args = p.parse_args()
    started = time.monotonic()
    results = [None] * args.chains
    share = [args.kills // args.chains + (i < args.kills % args.chains) for i in range(args.chains)]
    chains = [Chain(i, share[i], args, results) for i in range(args.chains)]
    for c in chains:
        c.start()
    for c in chains:
        c.join()
    kills = sum(r["kills"] for r in results)
    changed = sum(r["changed"] for r in results)
    faults = [f for r in results for f in r["faults"]]
    ended = [e for r in results for e in r["ended"]]
    print(f"{kills} kills in {time.monotonic() - started:.0f} s over {args.chains} chains "
          f"(speed {args.speed}, each kill 0.2-{args.most:g} s after the start); "
          f"{changed} readings changed the record")
    for i, r in enumerate(results):
        rec = r["record"]
        shown = ", ".join(f"{k} {rec[k]:g}" for k in sorted(rec) if rec[k])
        print(f"chain {i}: last record: {shown or 'empty'}")
    for e in ended:
        print("ended by itself:", e)
    for f in faults:
        print("FAULT:", f)
    print("no saved value lost or gone back" if not faults else f"{len(faults)} faults")
    return 1 if faults or ended else 0


if __name__ == "__main__":
    sys.exit(main())
