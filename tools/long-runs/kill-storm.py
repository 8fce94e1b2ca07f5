#!/usr/bin/env python3
"""kill -9 at random moments of play in the window: no saved value lost or gone back.

Each chain starts a private X server (Xvfb on a free display from :200) and a
data directory of its own, then over and over starts the windowed game on
that directory, played by the autoplay bot (--player bot, the default:
--autoplay at --speed times real time, a fresh seed each start, so that its
climb starts in either mode) or by the monkey (--player monkey:
--monkey-fast SEED, each start its own seed, the game's invariants checked,
its waits taken at once so that a few seconds hold minutes of play and many
saves; --real-time plays them in the window's time), lets it play for a
random time between --min and --max wall seconds, and kills it with SIGKILL.
The game must die by the kill, never end by itself.

While it plays, the progress record (levels.db) is read a few times a
second; after each kill it is opened as the next start would open it (a
journal left by a write that was cut short is rolled back). Every value saved
before must still be there and no lower than the highest value seen in the
file before: the unlock counts, each level's score and play time only grow.
A record that does not open, a key that disappears or a value that goes down
is a fault, named with its chain, kill and seed; the storm goes on and ends
with status 1.

    tools/long-runs/kill-storm.py [--kills 500] [--player bot|monkey] [--chains 3]
                                 [--min 0.2] [--max 30] [--speed 20] [--seed 1]
                                 [--real-time] [--binary build/main/stolen-kisses]

Prints a line per kill that landed inside a save and a summary: kills, kills
inside a save (a journal left behind), how often the record was seen to
change, each chain's last record, the wall time.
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


def read_record(path, writable):
    """The record's values as the next start reads them, or raises."""
    uri = "file:" + path + ("" if writable else "?mode=ro")
    db = sqlite3.connect(uri, uri=True, timeout=2)
    try:
        return {k: v for k, v in db.execute("SELECT key, value FROM record")}
    finally:
        db.close()


def start_x():
    """An Xvfb server on a free display number from :200 to :299."""
    for number in random.sample(range(200, 300), 100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        x = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return x, f":{number}"
            if x.poll() is not None:
                break
            time.sleep(0.1)
        x.kill()
        x.wait()
    raise RuntimeError("no X server could be started (is Xvfb installed?)")


class Chain(threading.Thread):
    """One X server, one data directory, `kills` starts and kills in a row."""

    def __init__(self, index, kills, args):
        super().__init__()
        self.index, self.kills, self.a = index, kills, args
        self.rng = random.Random(args.seed * 1000 + index)
        self.highest = {}  # key -> the highest value seen in the file
        self.last = {}     # the last reading
        self.done = self.in_save = self.changes = 0
        self.faults, self.ended = [], []

    def command(self, data, seed):
        a = self.a
        line = [a.binary, "--window", "1280x810", "--data-dir", data]
        if a.player == "bot":
            return line + ["--autoplay", "--autoplay-speed", str(a.speed), "--seed", str(seed)]
        return line + ["--monkey" if a.real_time else "--monkey-fast", str(seed)]

    def compare(self, values, where):
        self.changes += values != self.last
        self.last = values
        for key, v in self.highest.items():
            if key not in values:
                self.faults.append(f"{where}: {key} is gone from the record")
            elif values[key] < v:
                self.faults.append(f"{where}: {key} went back from {v} to {values[key]}")
        for key, v in values.items():
            self.highest[key] = max(v, self.highest.get(key, v))

    def run(self):
        a = self.a
        x, display = start_x()
        data = tempfile.mkdtemp(prefix=f"sk-kill-storm-{self.index}-")
        record = os.path.join(data, "levels.db")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("WAYLAND_DISPLAY", None)
        try:
            for kill in range(1, self.kills + 1):
                seed = self.rng.getrandbits(31) if a.player == "bot" else \
                    a.seed * 100000 + self.index * 10000 + kill
                where = f"chain {self.index}, kill {kill} (seed {seed})"
                log = tempfile.TemporaryFile()
                game = subprocess.Popen(self.command(data, seed), env=env, stdout=log,
                                        stderr=subprocess.STDOUT)
                end = time.monotonic() + self.rng.uniform(a.min, a.max)
                while time.monotonic() < end and game.poll() is None:
                    time.sleep(min(self.rng.uniform(0.1, 0.3), max(0, end - time.monotonic())))
                    if os.path.exists(record):
                        try:
                            self.compare(read_record(record, False), where + " while it plays")
                        except sqlite3.OperationalError:
                            pass  # busy, or a write under way: read again later
                if game.poll() is None:
                    game.send_signal(signal.SIGKILL)
                game.wait()
                if game.returncode != -signal.SIGKILL:
                    log.seek(0)
                    self.ended.append(f"{where}: ended by itself with status {game.returncode}: "
                                      f"{log.read().decode(errors='replace').strip()[-300:]}")
                log.close()
                journal = record + "-journal"
                cut = os.path.exists(journal) and os.path.getsize(journal) > 0
                self.in_save += cut
                if os.path.exists(record) or self.highest:
                    try:
                        values = read_record(record, True)
                    except sqlite3.Error as e:
                        self.faults.append(f"{where}: the record does not open after the kill: {e}")
                    else:
                        self.compare(values, where + " after the kill" + (" inside a save" if cut else ""))
                if cut:
                    print(f"{where}: killed inside a save; {len(self.highest)} values kept", flush=True)
                self.done += 1
        finally:
            x.kill()
            x.wait()
            if not self.faults:
                subprocess.run(["rm", "-rf", data])
            else:
                self.faults.append(f"chain {self.index}: data directory kept: {data}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kills", "--runs", type=int, default=500)
    ap.add_argument("--player", choices=["bot", "monkey"], default="bot")
    ap.add_argument("--chains", type=int, default=3, help="X servers and data directories side by side")
    ap.add_argument("--min", type=float, default=0.2, help="shortest play before the kill, s")
    ap.add_argument("--max", type=float, default=30.0, help="longest play before the kill, s")
    ap.add_argument("--speed", type=int, default=20, help="the bot's game time per wall time (1-50)")
    ap.add_argument("--real-time", action="store_true", help="the monkey's waits in the window's time")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--binary", "--bin", default="build/main/stolen-kisses")
    a = ap.parse_args()
    if a.kills < 1 or a.chains < 1 or not 0 < a.min <= a.max:
        ap.error("--kills and --chains are at least 1, and 0 < --min <= --max")
    began = time.monotonic()
    share = [a.kills // a.chains + (i < a.kills % a.chains) for i in range(a.chains)]
    chains = [Chain(i, share[i], a) for i in range(a.chains) if share[i]]
    for c in chains:
        c.start()
    for c in chains:
        c.join()
    wall = time.monotonic() - began
    kills = sum(c.done for c in chains)
    print(f"kill-storm: {kills} kills of the {a.player}'s play over {len(chains)} chains "
          f"({a.min:g}-{a.max:g} s after each start"
          f"{f', speed {a.speed}' if a.player == 'bot' else ''}), {sum(c.in_save for c in chains)} "
          f"inside a save, the record seen changed {sum(c.changes for c in chains)} times; {wall:.0f} s")
    for c in chains:
        shown = ", ".join(f"{k} {c.highest[k]:g}" for k in sorted(c.highest) if c.highest[k])
        print(f"chain {c.index}: highest values: {shown or 'none saved'}")
    ended = [e for c in chains for e in c.ended]
    faults = [f for c in chains for f in c.faults]
    for e in ended:
        print("ENDED BY ITSELF:", e)
    for f in faults:
        print("FAULT:", f)
    print("no saved value lost or gone back" if not faults else f"{len(faults)} faults")
    return 1 if faults or ended or kills < a.kills else 0


if __name__ == "__main__":
    sys.exit(main())
