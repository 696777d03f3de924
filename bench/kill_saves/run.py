#!/usr/bin/env python3
"""SIGKILLs at random moments of drawing-file saves, each followed by one more save in the same
directory; counts what was left. Not a test: a loop to run by hand.

    bench/kill_saves/run.py [BUILD_DIR] [KILLS]     (default build/default, 200)

Each round takes one of the three ways of saving at random: a rename over the old file (an
unnamed file where the filesystem has them), a named temporary (unnamed files refused through
the fault library), and a write in place (desenho.txt with a second hard link). The save probe
writes RECORDS rectangles (4 MB) over a longer old drawing and is killed after a random delay within
the time a whole save takes. Right after the kill the old or the new drawing must be whole
somewhere (desenho.txt, or the backup desenho.txt~ in place); after the next save, desenho.txt
must be the new drawing and nothing else may be beside it.
"""
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
kills = int(sys.argv[2]) if len(sys.argv) > 2 else 200
build = os.path.abspath(build)
probe = os.path.join(build, "tests", "save_probe")
shim = os.path.join(build, "tests", "support", "libvelmora_fault_shim.so")
RECORDS = 200000
NEW = "R 100 200 300 400 15\n" * RECORDS
OLD = "C 1 2 3 4\n" * (3 * RECORDS)
LINE = re.compile(r"^[LRC]( -?\d+){4,5}$")
WAYS = ("rename", "named", "in place")


def env_for(way):
    env = dict(os.environ)
    if way == "named":
        env.update(LD_PRELOAD=shim, VELMORA_FAULT="open_tmpfile:1:EOPNOTSUPP")
    return env


def arrange(d, way):
    with open(os.path.join(d, "desenho.txt"), "w") as f:
        f.write(OLD)
    if way == "in place":
        os.link(os.path.join(d, "desenho.txt"), os.path.join(d, "other-link"))


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def well_formed(text):
    return text is not None and text.endswith("\n") and all(
        LINE.match(line) for line in text[:-1].split("\n"))


def save(d, way, stdin=subprocess.DEVNULL):
    return subprocess.Popen([probe, str(RECORDS)], cwd=d, env=env_for(way), stdin=stdin,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def whole_time(way):
    times = []
    for _ in range(5):
        d = tempfile.mkdtemp(prefix="velmora-kill-")
        arrange(d, way)
        t = time.monotonic()
        save(d, way).wait()
        times.append(time.monotonic() - t)
        shutil.rmtree(d)
    return sorted(times)[len(times) // 2]


def main():
    if not os.access(probe, os.X_OK):
        sys.exit(f"no save probe at {probe}: build first")
    span = {way: whole_time(way) for way in WAYS}
    rng = random.Random(int(os.environ.get("SEED", "17")))
    tally = {way: {"rounds": 0, "cut": 0, "torn": 0, "left": 0, "dirty": 0} for way in WAYS}
    for _ in range(kills):
        way = rng.choice(WAYS)
        t = tally[way]
        t["rounds"] += 1
        d = tempfile.mkdtemp(prefix="velmora-kill-")
        arrange(d, way)
        p = save(d, way)
        time.sleep(rng.uniform(0, span[way]))
        p.send_signal(signal.SIGKILL)
        status = p.wait()
        if status == -signal.SIGKILL:
            t["cut"] += 1  # killed before it came back
        names = sorted(os.listdir(d))
        now = read(os.path.join(d, "desenho.txt"))
        whole = now in (OLD, NEW) or read(os.path.join(d, "desenho.txt~")) == OLD
        if not whole:
            t["torn"] += 1
            print(f"{way}: no whole drawing after the kill: {names}")
        if set(names) - {"desenho.txt", "other-link"}:
            t["left"] += 1  # a temporary or a backup, for the next save to clear
        again = save(d, way)
        again.wait()
        after = sorted(os.listdir(d))
        expected = ["desenho.txt", "other-link"] if way == "in place" else ["desenho.txt"]
        drawing = read(os.path.join(d, "desenho.txt"))
        if after != expected or drawing != NEW or not well_formed(drawing):
            t["dirty"] += 1
            print(f"{way}: after the next save: {after}")
        shutil.rmtree(d)
    print(f"{kills} kills; a whole save takes (median of 5): " +
          ", ".join(f"{w} {span[w] * 1000:.1f} ms" for w in WAYS))
    print(f"{'way':10} {'rounds':>6} {'killed mid-run':>14} {'left a name':>11} "
          f"{'no whole drawing':>16} {'unclean after next save':>23}")
    for way in WAYS:
        t = tally[way]
        print(f"{way:10} {t['rounds']:6} {t['cut']:14} {t['left']:11} {t['torn']:16} "
              f"{t['dirty']:23}")
    bad = sum(t["torn"] + t["dirty"] for t in tally.values())
    sys.exit(1 if bad else 0)


main()
