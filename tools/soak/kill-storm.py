#!/usr/bin/env python3
"""kill -9 at random moments of play in the window: no saved value lost or gone back.

Starts a private X server (Xvfb on a free display from :200), then RUNS times:
starts the windowed game on one data directory, played by the monkey
(--monkey-fast SEED: each run its own seed, the game's invariants checked, its
waits taken at once so that a few seconds hold minutes of play and many
saves; --real-time plays them in the window's time), lets it play for a
random time, and kills it with SIGKILL. While it plays, the
progress record (levels.db) is read a few times a second; after each kill it
is opened as the next start would open it (a journal left by a write that was
cut short is rolled back). Every value must be there and no lower than the
highest value seen in the file before (the unlock counts, scores and play
times only grow); a record that does not open, a key that disappears or a
value that goes down fails the storm at once, naming the run.

    tools/soak/kill-storm.py [--runs 500] [--min 1] [--max 10] [--seed 1] [--real-time]
                             [--binary build/main/stolen-kisses]

Prints one line per run that mattered and a summary: runs, kills that landed
inside a save (a journal left behind), how often the record was seen to
change, the progress reached, the wall time.
"""
import argparse
import os
import random
import signal
import sqlite3
import subprocess
import sys
import tempfile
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
    for number in random.sample(range(200, 300), 100):
        if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        x = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x810x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return x, f":{number}"
            if x.poll() is not None:
                break
            time.sleep(0.1)
        x.kill()
    sys.exit("kill-storm: no X server could be started (is Xvfb installed?)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--runs", type=int, default=500)
    ap.add_argument("--min", type=float, default=1.0, help="shortest play before the kill, s")
    ap.add_argument("--max", type=float, default=10.0, help="longest play before the kill, s")
    ap.add_argument("--real-time", action="store_true", help="the monkey's waits in the window's time")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--binary", default="build/main/stolen-kisses")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    x, display = start_x()
    data = tempfile.mkdtemp(prefix="sk-kill-storm-")
    logs = tempfile.mkdtemp(prefix="sk-kill-storm-logs-")
    record = os.path.join(data, "levels.db")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("WAYLAND_DISPLAY", None)
    highest = {}  # key -> the highest value seen in the file
    in_save = 0
    changes = 0   # times the record was seen to hold other values than before
    last = {}
    began = time.monotonic()

    def fail(why):
        x.kill()
        sys.exit(f"kill-storm: {why} (data directory kept: {data})")

    def compare(values, run, when):
        nonlocal changes, last
        changes += values != last
        last = values
        for key, v in highest.items():
            if key not in values:
                fail(f"run {run}: {key} is gone from the record {when}")
            if values[key] < v:
                fail(f"run {run}: {key} went back from {v} to {values[key]} {when}")
        for key, v in values.items():
            highest[key] = max(v, highest.get(key, v))

    try:
        for run in range(1, a.runs + 1):
            log = open(os.path.join(logs, "game"), "w+b")
            game = subprocess.Popen([a.binary, "--window", "1280x810", "--data-dir", data,
                                     "--monkey" if a.real_time else "--monkey-fast",
                                     str(a.seed * 100000 + run)],
                                    env=env, stdout=log, stderr=subprocess.STDOUT)
            end = time.monotonic() + rng.uniform(a.min, a.max)
            while time.monotonic() < end and game.poll() is None:
                time.sleep(rng.uniform(0.1, 0.3))
                if os.path.exists(record):
                    try:
                        compare(read_record(record, False), run, "while the game plays")
                    except sqlite3.OperationalError:
                        pass  # busy, or a write under way: read again later
            if game.poll() is not None:
                log.seek(0)
                fail(f"run {run}: the game ended by itself with status {game.returncode}: "
                     f"{log.read().decode(errors='replace')}")
            log.close()
            game.send_signal(signal.SIGKILL)
            game.wait()
            journal = record + "-journal"
            cut = os.path.exists(journal) and os.path.getsize(journal) > 0
            in_save += cut
            if os.path.exists(record) or highest:
                try:
                    values = read_record(record, True)
                except sqlite3.Error as e:
                    fail(f"run {run}: the record does not open after the kill: {e}")
                compare(values, run, "after the kill" + (" inside a save" if cut else ""))
            if cut or run % 50 == 0:
                print(f"run {run}: killed{' inside a save' if cut else ''}; "
                      f"{len(highest)} values kept", flush=True)
    finally:
        x.kill()
    wall = time.monotonic() - began
    shown = {k: highest[k] for k in sorted(highest) if k.startswith(("selectCnt", "levelScore"))}
    print(f"kill-storm: {a.runs} kills, {in_save} inside a save, the record seen changed {changes} times, "
          f"no value lost or gone back; {wall:.0f} s; progress {shown}")
    subprocess.run(["rm", "-rf", data, logs])


if __name__ == "__main__":
    main()
