#!/usr/bin/env python3
"""Level calibration (a developer's tool, not part of the build).

  tools/calibrate.py init                 lay the level plan (PLAN: a family and props per level)
                                          over tools/levels.csv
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
# Each chapter brings in its elements one at a time (a level that shows one, then levels that use
# it) and mixes them later; neighbouring levels never share a family. Chapter 1: pins, boards,
# roofs, houses, shaking clusters, the shaking goal, rotating bars, the wheel. Chapter 2: bumpers,
# springy pins, dead boards, a heavier fall. Chapter 3: everything together, faster.
PLAN = """
lattice - | grid - | pyramid - | thinning - | funnel - | diamond - | zigzag - | rings - | stairs - | arcs -
spiral - | columns - | hourglass - | lattice house=2 | arcs house=1 | split - | shakers shake=3
thinning shake=2 | maze - | rings lips | funnel lips | bars bars=2@90 | stairs bars=1@70 | wheel wheel=50
channels - | guarded - | zigzag shake=2+house=1 | bins - | spiral house=2 | diamond bars=2@100+lips
bunker - | hourglass house=2+lips | maze shake=2 | channels bars=1@80 | pyramid shake=2+bars=2@90
bumpers - | lattice bumpers=3 | grid springy | stairs dead | spiral bumpers=2 | funnel springy
guarded dead | rings bumpers=3 | zigzag dead | thinning springy+house=2 | pyramid fall=1.5 | bins springy
hourglass bumpers=2 | arcs dead+shake=2 | maze springy | columns bumpers=2 | bunker shake=2 | channels dead
diamond springy+lips | wheel wheel=70+bumpers=2 | split springy | arcs bumpers=2+lips
spiral springy+bars=1@90 | guarded shake=2 | bumpers bars=2@110 | funnel dead+house=2
rings springy+shake=2 | hourglass dead+lips | maze bumpers=2 | pyramid springy+house=2
zigzag bars=2@100+lips | bins bumpers=1 | thinning fall=1.4+shake=2 | channels springy+lips
rings bars=1@80+bumpers=2
maze - | zigzag springy | stairs bars=2@100 | spiral shake=2+lips | hourglass springy+bumpers=2
guarded bumpers=2 | funnel bumpers=2+lips | pyramid bars=2@90+springy | channels shake=2+house=2
bunker springy | zigzag bumpers=2+shake=1 | rings bars=2@120 | bins lips | thinning bumpers=3
columns springy+lips | stairs dead+shake=2 | spiral bumpers=2+house=2 | maze bars=1@110+lips
wheel wheel=90+springy | arcs springy+lips | hourglass shake=2+bars=1@100 | guarded springy+lips
bunker bumpers=2 | funnel bars=2@120+shake=2 | pyramid bumpers=3+lips | channels springy+bars=1@90
zigzag dead+lips | diamond bumpers=2+shake=2 | maze springy+house=2 | bins springy+lips
stairs bumpers=2+bars=1@100 | spiral springy+shake=2+lips | hourglass bumpers=2+bars=1@110
bunker shake=2+lips | bumpers bars=2@120+lips+springy
"""
# Pin rows and the gap between pins of each family (a level's own jitter comes on top).
FAMILY = {"lattice": (8, 2.4), "grid": (7, 2.45), "pyramid": (8, 2.3), "thinning": (9, 1.9), "funnel": (6, 2.4),
          "rings": (8, 2.6), "zigzag": (7, 2.6), "diamond": (8, 2.5), "stairs": (5, 2.4), "arcs": (7, 2.4),
          "spiral": (0, 2.0), "columns": (7, 2.5), "hourglass": (6, 2.3), "split": (6, 2.5), "shakers": (7, 2.5),
          "bars": (7, 2.4), "maze": (6, 2.6), "wheel": (6, 2.4), "channels": (3, 2.4), "guarded": (5, 2.4),
          "bins": (5, 2.4), "bunker": (6, 2.4), "bumpers": (6, 2.6)}
# Five accents per chapter: the pins' and boards' tint changes from level to level.
TINTS = {1: ["#9BD1FF", "#B8E986", "#FFE08A", "#8FE3CF", "#C7B8FF"],
         2: ["#E0B3FF", "#FFB3D9", "#B3C7FF", "#FFD6A5", "#A5F2E8"],
         3: ["#FFB38A", "#FFD1B3", "#F2A0A0", "#9AD0FF", "#D4F58A"]}


def target(level):
    return 0.70 - 0.50 * (level - 1) / 104.0


def fmt(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return s if s not in ("-0", "") else "0"


def plan():
    items = [i.strip() for i in PLAN.replace("\n", "|").split("|") if i.strip()]
    assert len(items) == 105, len(items)
    return [tuple(i.split()) for i in items]


def init():
    """Lays the plan over the catalogue: each level takes its family, the family's rows and gap,
    its props and its chapter's accent; its kind, carrier, goal and paddle stay (tune moves them)."""
    rows = read()
    for r, (family, props) in zip(rows, plan()):
        lv, ch = int(r[0]), int(r[1])
        n, gap = FAMILY[family]
        r[COLUMNS.index("layout")] = family
        r[COLUMNS.index("rows")] = str(n + (lv % 2 if n else 0))
        r[COLUMNS.index("gap")] = fmt(gap + 0.05 * (lv % 3))
        if r[2] == "paddle" and lv >= 36:
            props = props + "+kick=3" if props != "-" else "kick=3"
        fall = props_get(r[COLUMNS.index("props")], "fall") if r[2] == "paddle" else None
        r[COLUMNS.index("props")] = props_set(props, "fall", fall) if fall else props
        r[COLUMNS.index("tint")] = TINTS[ch][lv % 5]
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
