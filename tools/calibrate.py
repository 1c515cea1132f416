#!/usr/bin/env python3
"""Level calibration (a developer's tool, not part of the build).

  tools/calibrate.py init                 write a first tools/levels.csv from the difficulty curve
  tools/calibrate.py tune [--rounds N] [--tries T] [--seeds A-B] [--jobs J] [--levels A-B]
                                          play the levels on the tuning seeds (1-8 unless told),
                                          widen or narrow each level's goal (or paddle) towards its
                                          target win rate, regenerate the scenes, repeat

Tuning uses seeds 1-8. The acceptance run plays seeds that tuning never saw (101-108), so that a
level that only meets its target by the luck of the tuning seeds shows up there.

The target falls linearly from 70% at level 1 to 20% at level 105 (the same line the playtest
report draws). Only goal_w (and for paddle levels the paddle width and the fall) is moved by
`tune`; the rest of each row is the designer's.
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
        if kind == "paddle" and lv > 72:
            # Late levels are harder than a paddle can be made fair: the paddle's slots go to
            # launcher and drop levels there (tune then sets their goals).
            kind = ["drop", "launcher"][(lv // 3) % 2]
            pegs = "%s:%d" % (PEG_MIXES[lv % len(PEG_MIXES)], 3 + lv % 5) if kind == "launcher" else "-"
        if kind == "paddle":
            gain = 10
            paddle_w = max(1.2, 3.4 - 1.8 * d)
            wobble = 5 + 20 * d
            if lv >= 36:
                props = (props + "+" if props != "-" else "") + "kick=3"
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


def props_get(props, name):
    for item in ([] if props == "-" else props.split("+")):
        k, _, v = item.partition("=")
        if k == name:
            return v
    return None


def props_set(props, name, value):
    items = [] if props == "-" else [i for i in props.split("+") if i.partition("=")[0] != name]
    if value is not None:
        items.append("%s=%s" % (name, value))
    return "+".join(items) if items else "-"


def knob_of(r):
    """The one number tuning moves for a row, the win rate rising with it: the goal's width, or for
    a paddle level its paddle's width above the narrowest (1.2), going below zero into a heavier
    fall (-1: twice the usual gravity, -2: three times)."""
    if r[2] != "paddle":
        return float(r[COLUMNS.index("goal_w")])
    w = float(r[COLUMNS.index("paddle_w")])
    fall = float(props_get(r[COLUMNS.index("props")], "fall") or 1)
    return (w - 1.2) if fall <= 1 + 1e-6 else -(fall - 1)


def set_knob(r, k):
    if r[2] != "paddle":
        w = max(1.6, min(15.0, k))
        r[COLUMNS.index("goal_w")] = fmt(w)
        i = COLUMNS.index("goal_x")
        r[i] = fmt(max(-8 + w / 2, min(8 - w / 2, float(r[i]))))
        return
    k = max(-2.0, min(4.8, k))
    p = COLUMNS.index("props")
    if k >= 0:
        r[COLUMNS.index("paddle_w")] = fmt(1.2 + k)
        r[p] = props_set(r[p], "fall", None)
    else:
        r[COLUMNS.index("paddle_w")] = "1.2"
        r[p] = props_set(r[p], "fall", fmt(1 - k))


def knob_limits(r):
    return (1.6, 15.0) if r[2] != "paddle" else (-2.0, 4.8)


def tune(rounds, tries, seeds, jobs, levels):
    """Moves each level's knob (see knob_of) towards its target win rate, pooled over the tuning
    seeds. Once a level has been measured on both sides of its target, the next try lies between
    the two closest measurements. Levels that no knob brings to the target are named at the end:
    those want a new layout, not more tuning."""
    history = {}
    at_limit = {}
    for rnd in range(rounds):
        subprocess.run([os.path.join(BUILD, "pinfall_gen_levels")], check=True, stdout=subprocess.DEVNULL)
        out = "/tmp/pinfall-calibrate"
        subprocess.run([os.path.join(BUILD, "pinfall"), "playtest", "--levels", levels, "--seeds", seeds, "--tries", str(tries),
                        "--jobs", str(jobs), "--out", out], stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        rep = {}
        with open(os.path.join(out, "report.csv")) as f:
            for r in csv.DictReader(f):
                rep[int(r["level"])] = r
        rows = read()
        moved = 0
        at_limit = {}
        for r in rows:
            lv = int(r[0])
            if lv not in rep:
                continue
            rate = float(rep[lv]["win_rate"])
            t = target(lv)
            k = knob_of(r)
            history.setdefault(lv, []).append((k, rate))
            if abs(rate - t) < 0.035:
                continue
            lo_lim, hi_lim = knob_limits(r)
            below = [(kk, rr) for kk, rr in history[lv] if rr < t]
            above = [(kk, rr) for kk, rr in history[lv] if rr > t]
            if below and above:
                k0, r0 = max(below, key=lambda e: e[0])
                k1, r1 = min(above, key=lambda e: e[0])
                if k0 < k1 and r1 > r0:
                    nk = k0 + (k1 - k0) * (t - r0) / (r1 - r0)
                    nk = min(max(nk, k0 + 0.1 * (k1 - k0)), k1 - 0.1 * (k1 - k0))
                else:
                    nk = (k0 + k1) / 2
            else:
                err = rate - t
                if r[2] != "paddle":
                    nk = k * (1 + max(-0.3, min(0.3, -err * 1.6)))
                else:
                    nk = k + max(-0.8, min(0.8, -err * 4))
            nk = max(lo_lim, min(hi_lim, nk))
            if abs(nk - k) < 1e-3:
                at_limit[lv] = "%s at its limit, still %.0f%% for %.0f%%" % (
                    "paddle" if r[2] == "paddle" else "goal", rate * 100, t * 100)
                continue
            set_knob(r, nk)
            moved += 1
        write(rows)
        print("round %d: %d levels moved" % (rnd + 1, moved), flush=True)
        if moved == 0:
            break
    subprocess.run([os.path.join(BUILD, "pinfall_gen_levels")], check=True, stdout=subprocess.DEVNULL)
    for lv, why in sorted(at_limit.items()):
        print("level %d cannot reach its target by tuning (%s): rework it" % (lv, why))


if __name__ == "__main__":
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        sys.exit(2)
    if args[0] == "init":
        init()
    elif args[0] == "tune":
        opts = {"--rounds": "6", "--tries": "40", "--jobs": "2", "--seeds": "1-8", "--levels": "1-105"}
        for i in range(1, len(args), 2):
            opts[args[i]] = args[i + 1]
        tune(int(opts["--rounds"]), int(opts["--tries"]), opts["--seeds"], int(opts["--jobs"]), opts["--levels"])
