#!/usr/bin/env python3
"""Level calibration (a developer's tool, not part of the build).

  tools/calibrate.py init                 write a first tools/levels.csv from the difficulty curve
  tools/calibrate.py tune [--rounds N] [--tries T] [--jobs J]
                                          play the levels, widen or narrow each level's goal towards
                                          its target win rate, regenerate the scenes, repeat

The target falls linearly from 70% at level 1 to 20% at level 105 (the same line the playtest
report draws). Only goal_w (and for paddle levels the paddle width) is moved by `tune`; the rest of
each row is the designer's.
"""
import csv, io, os, subprocess, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CSV = os.path.join(ROOT, "tools", "levels.csv")
BUILD = os.environ.get("BUILD", os.path.join(ROOT, "build"))
COLUMNS = ["level", "chapter", "kind", "layout", "rows", "gap", "pin_r", "pegs", "z", "goal_x", "goal_w",
           "sec", "props", "gain", "paddle_w", "wobble", "bg", "tint"]
LAYOUTS = ["lattice", "grid", "funnel", "arcs", "columns", "bars", "shakers", "split", "diamond", "zigzag",
           "rings", "wheel"]
TINTS = {1: ["#9BD1FF", "#B8E986", "#FFE08A"], 2: ["#E0B3FF", "#FFB3D9", "#B3C7FF"], 3: ["#FFB38A", "#FFD1B3", "#F2A0A0"]}
PEG_MIXES = ["rgb", "ry", "gbx", "rgbys", "yv", "bx", "rs", "gyv"]


def target(level):
    return 0.70 - 0.50 * (level - 1) / 104.0


def fmt(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return s if s not in ("-0", "") else "0"


def init():
    rows = []
    for lv in range(1, 106):
        ch = 1 if lv <= 35 else 2 if lv <= 70 else 3
        d = (lv - 1) / 104.0
        k = (lv - 1) % 3
        kind = ["launcher", "drop", "paddle"][k]
        idx = (lv - 1) // 3 + (lv - 1) % 3 * 5
        layout = LAYOUTS[idx % len(LAYOUTS)] if lv > 3 else "lattice"
        props = "-"
        if layout == "bars":
            props = "bars=%d@%d" % (2 + (lv % 2), 60 + (lv * 7) % 60)
        elif layout == "shakers":
            props = "shake=%d" % (2 + lv % 3)
        elif layout == "wheel":
            props = "wheel=%d" % (40 + (lv * 11) % 50)
        if lv % 7 == 0:
            props = (props + "+" if props != "-" else "") + "house=2"
        if lv % 5 == 0:
            props = (props + "+" if props != "-" else "") + "lips"
        nrows = int(round(6 + 6 * d)) + (lv % 2)
        gap = 2.4 - 0.6 * d + 0.1 * (lv % 3)
        pin_r = 0.22 + 0.06 * ((lv * 5) % 3) / 2
        pegs = "-"
        if kind == "launcher":
            pegs = "%s:%d" % (PEG_MIXES[lv % len(PEG_MIXES)], 3 + lv % 5)
        z = (5.0 + 3.0 * d + 0.2 * (lv % 4)) * (1 if lv % 2 else -1)
        goal_w = max(1.4, 10.0 - 8.0 * d)
        goal_x = ((lv * 37) % 9 - 4) * 0.5 * d * 1.8
        half = goal_w / 2
        goal_x = max(-8 + half, min(8 - half, goal_x))
        sec = [1.5, 3, 2][lv % 3]
        gain = paddle_w = wobble = 0
        if kind == "paddle":
            gain = 10 - 6 * d
            paddle_w = 3.2 - 1.4 * d
            wobble = 5 + 20 * d
            goal_w = 1.6
            goal_x = (7 - goal_w / 2) * (1 if lv % 2 else -1)
        rows.append([lv, ch, kind, layout, nrows, fmt(gap), fmt(pin_r), pegs, fmt(z), fmt(goal_x), fmt(goal_w),
                     fmt(sec), props, fmt(gain), fmt(paddle_w), fmt(wobble), "bg%d" % ch, TINTS[ch][lv % 3]])
    write(rows)


def read():
    with open(CSV) as f:
        lines = [l for l in f if l.strip() and not l.startswith("#")]
    r = list(csv.reader(lines))
    return r[1:]


def write(rows):
    with open(CSV, "w") as f:
        f.write("# The level catalogue: one row per level; pinfall_gen_levels expands it into scenes/levelN.json.\n")
        f.write("# Columns are described in tools/level_catalogue.h.\n")
        f.write(",".join(COLUMNS) + "\n")
        for r in rows:
            f.write(",".join(str(c) for c in r) + "\n")


def tune(rounds, tries, jobs):
    for rnd in range(rounds):
        subprocess.run([os.path.join(BUILD, "pinfall_gen_levels")], check=True)
        out = "/tmp/pinfall-calibrate"
        subprocess.run([os.path.join(BUILD, "pinfall"), "playtest", "--tries", str(tries), "--jobs", str(jobs),
                        "--out", out], stderr=subprocess.DEVNULL)
        rep = {}
        with open(os.path.join(out, "report.csv")) as f:
            for r in csv.DictReader(f):
                rep[int(r["level"])] = r
        rows = read()
        moved = 0
        for r in rows:
            lv = int(r[0])
            rate = float(rep[lv]["win_rate"])
            err = rate - target(lv)
            if abs(err) < 0.06:
                continue
            moved += 1
            i = COLUMNS.index("paddle_w") if r[2] == "paddle" else COLUMNS.index("goal_w")
            w = float(r[i])
            step = max(-0.35, min(0.35, -err * 1.2))
            lo, hi = (0.8, 6.0) if r[2] == "paddle" else (1.6, 15.0)
            if r[2] == "paddle" and w <= lo + 1e-6 and err > 0:
                # The narrowest paddle is still too easy: a slower hand.
                g = COLUMNS.index("gain")
                r[g] = fmt(max(1.0, float(r[g]) * (1 + step)))
            w = max(lo, min(hi, w * (1 + step)))
            r[i] = fmt(w)
            if r[2] != "paddle":
                gx = float(r[COLUMNS.index("goal_x")])
                gx = max(-8 + w / 2, min(8 - w / 2, gx))
                r[COLUMNS.index("goal_x")] = fmt(gx)
        write(rows)
        print("round %d: %d levels moved" % (rnd + 1, moved), flush=True)
        if moved == 0:
            break
    subprocess.run([os.path.join(BUILD, "pinfall_gen_levels")], check=True)


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        sys.exit(2)
    if args[0] == "init":
        init()
    elif args[0] == "tune":
        opts = {"--rounds": 4, "--tries": 40, "--jobs": 2}
        for i in range(1, len(args), 2):
            opts[args[i]] = int(args[i + 1])
        tune(opts["--rounds"], opts["--tries"], opts["--jobs"])
