#!/usr/bin/env python3
"""The headline performance figures in one table, kept per machine.

    bench/headline.py [--build DIR] [--only NAME,...] [--no-save]

Runs the game, the probe and the benchmark binary of a Release build, prints
one table (figure, ours, comparison, ratio, goal) and writes it as CSV to
bench/results/<machine>/<UTC time>.csv, where <machine> is the CPU model and
core count, then compares it with that machine's previous CSV
(bench/compare.py). Instruction counts come from callgrind and are stable
from run to run; wall times are medians (or per-frame minima) of interleaved
runs on one pinned core, and on a shared machine still move by a third.
"""
import argparse
import csv
import datetime
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE / "tools"))
import cg_split  # noqa: E402

CORE = os.environ.get("FARTGAME_BENCH_CORE", "3")
PEER_DIR = pathlib.Path(os.environ.get("FARTGAME_PEER_DIR", "/work/shared/anchors/godot/proj_bullet"))


def machine():
    model, cores = "unknown-cpu", os.cpu_count() or 1
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    slug = re.sub(r"[^a-z0-9]+", "-", model.lower()).strip("-")
    return f"{slug}-{cores}c", model, cores


def run(args, env=None, pin=True, **kw):
    cmd = (["taskset", "-c", CORE] if pin and shutil.which("taskset") else []) + [str(a) for a in args]
    return subprocess.run(cmd, env={**os.environ, **(env or {})}, capture_output=True, text=True, **kw)


def callgrind(args, out, extra=(), env=None):
    if not shutil.which("valgrind"):
        return None
    result = run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *extra, *args], env=env, pin=False)
    m = re.search(r"Collected : (\d+)", result.stderr)
    return int(m.group(1)) if m else None


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, unit, ours, comparison, against, goal="", note=""):
        ratio = ours / comparison if ours is not None and comparison else None
        self.rows.append({"figure": figure, "unit": unit, "ours": ours, "comparison": comparison,
                          "against": against, "ratio": ratio, "goal": goal, "note": note})

    def show(self):
        def fmt(v):
            if v is None:
                return "n/a"
            if isinstance(v, float):
                return f"{v:.4g}" if abs(v) < 1000 else f"{v:,.0f}"
            return f"{v:,}" if isinstance(v, int) else str(v)
        headers = ["figure", "unit", "ours", "comparison", "against", "ratio", "goal"]
        cells = [[fmt(r[h]) for h in headers] for r in self.rows]
        widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(headers)]
        line = "  ".join(h.ljust(w) for h, w in zip(headers, widths))
        print(line)
        print("-" * len(line))
        for c in cells:
            print("  ".join(v.ljust(w) for v, w in zip(c, widths)))

    def save(self, path):
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, "w", newline="") as f:
            w = csv.DictWriter(f, fieldnames=list(self.rows[0].keys()))
            w.writeheader()
            for r in self.rows:
                w.writerow(r)


def wall_ms(args, runs=11):
    times = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as d:
            t0 = datetime.datetime.now()
            run([*args, "--data-dir", d])
            times.append((datetime.datetime.now() - t0).total_seconds() * 1e3)
    return statistics.median(times)


def startup(table, bin_dir, tmp):
    game = [bin_dir / "fartgame", "--headless", "--frames", "1", "--log-level", "error"]
    sample = [bin_dir / "cpi-sample", "--headless", "--frames", "1", "--log-level", "error"]
    ours, theirs = [], []
    for _ in range(3):  # interleaved, so both see the same machine load
        ours.append(wall_ms(game, 5))
        theirs.append(wall_ms(sample, 5))
    table.add("start-up to the first frame, headless", "ms", statistics.median(ours), statistics.median(theirs),
              "cpi-sample", "< 40 ms")
    ir = callgrind([*game, "--data-dir", tmp / "cg-start"], tmp / "cg.start")
    ir_sample = callgrind([*sample, "--data-dir", tmp / "cg-sample"], tmp / "cg.sample")
    table.add("start-up to the first frame, instructions", "Ir", ir, ir_sample, "cpi-sample")


def steady_frame(table, bin_dir, tmp, first=61, frames=600):
    probe = [bin_dir / "fartgame-probe", "--headless", "--frames", first + frames - 1, "--autoplay",
             "--collect-from", first, "--collect-to", first + frames - 1, "--log-level", "error",
             "--data-dir", tmp / "cg-steady"]
    out = tmp / "cg.steady"
    if callgrind(probe, out, ["--collect-atstart=no"]) is None:
        table.add("steady headless frame (default table)", "Ir/frame", None, None, "Bullet + GL")
        return
    s = cg_split.split(str(out))
    external = s["bullet"] + s["gl"]
    table.add("steady headless frame (default table)", "Ir/frame", s["total"] / frames, external / frames,
              "Bullet + GL in it")
    table.add("own code's share of a steady frame", "%", 100 * s["own_share"], 12.0, "goal", "<= 12 %")


def level_change(table, bin_dir, tmp, frames=1500, runs=3):
    per_run = []
    for r in range(runs):
        times = tmp / f"frames{r}.txt"
        run([bin_dir / "fartgame-probe", "--headless", "--frames", frames, "--autoplay", "--log-level", "error",
             "--frame-times", times, "--report", tmp / f"report{r}.json", "--data-dir", tmp / f"lc{r}"])
        per_run.append([float(x) for x in open(times)])
    # Runs replay exactly, so frame i is the same work in each: its minimum is its cost.
    best = [min(col) for col in zip(*per_run)]
    report = json.load(open(tmp / "report0.json"))
    levels = report.get("levels", [])
    # From a level's end (clear or failure) to the next level's start: unloading, loading, the first frames.
    window = set()
    for before, after in zip(levels, levels[1:]):
        end = before.get("clearFrame") or before.get("failFrame") or before.get("startFrame", 0)
        window.update(range(max(1, end), after.get("startFrame", end) + 3))
    starts = levels[1:]
    change = [best[i - 1] for i in sorted(window) if 0 < i <= len(best)]
    steady = statistics.median(best[30:])
    table.add("level change, worst frame", "ms", max(change) / 1e3 if change else None, steady / 1e3,
              "median frame", "<= 3 ms", f"{len(starts)} level changes")
    table.add("worst frame after start-up", "ms", max(best[30:]) / 1e3, steady / 1e3, "median frame")


def gbench(bin_dir, pattern, reps=5, env=None, pin=True):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run([bin_dir / "fartgame-bench", f"--benchmark_filter={pattern}", f"--benchmark_out={out.name}",
             "--benchmark_out_format=json", f"--benchmark_repetitions={reps}",
             "--benchmark_enable_random_interleaving=true"], env=env, pin=pin)
        try:
            data = json.load(open(out.name))
        except (json.JSONDecodeError, OSError):
            return {}
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
        elif reps == 1 and b.get("run_type") == "iteration":
            out[b["run_name"]] = b
    return out


def priority_queue(table, bin_dir):
    b = gbench(bin_dir, "PriorityQueue", reps=7)
    get = lambda n: b.get(n, {}).get("real_time")
    table.add("PriorityQueue push + pop of 10^6 ints", "ms", get("BM_PriorityQueuePushPop"),
              get("BM_StdPriorityQueuePushPop"), "std::priority_queue", "ratio <= 1")
    table.add("PriorityQueue mixed workload", "ms", get("BM_PriorityQueueMixed"), get("BM_StdPriorityQueueMixed"),
              "std::priority_queue", "ratio <= 1")


def render(table, bin_dir):
    # llvmpipe draws on every core: not pinned.
    b = gbench(bin_dir, "RenderPhoneFrame", reps=3, pin=False)
    full = b.get("BM_RenderPhoneFrame/100/real_time", {}).get("frame_ms")
    half = b.get("BM_RenderPhoneFrame/50/real_time", {}).get("frame_ms")
    table.add("render, busy level 676x1200 Medium", "ms", full, 5.0, "goal", "< 5 ms",
              b.get("BM_RenderPhoneFrame/100/real_time", {}).get("label", ""))
    table.add("render scale 0.5: time left", "share", half / full if full and half else None, 0.25,
              "share of pixels left", "ratio ~ 1")


def ragdolls(table, bin_dir, tmp):
    steps = 600
    env = {"FARTGAME_BENCH_STEPS": str(steps)}
    counts = {}
    for name, step in (("OurLayer", "StepOurLayer"), ("PlainBullet", "StepPlainBullet")):
        counts[name] = callgrind([bin_dir / "fartgame-bench", f"--benchmark_filter=Ragdolls{name}/ragdolls:16/bodies:11/"],
                                 tmp / f"cg.{name}", ["--collect-atstart=no", f"--toggle-collect=*{step}*"], env=env)
    per = {k: (v / steps if v else None) for k, v in counts.items()}
    table.add("16 pushed ragdolls, instructions per step", "Ir/step", per["OurLayer"], per["PlainBullet"],
              "plain Bullet, same joints", "ratio <= 1.05")
    b = gbench(bin_dir, "AnchorRagdollsOurLayer/16", reps=5)
    run_ms = b.get("BM_AnchorRagdollsOurLayer/16/iterations:1", {}).get("real_time")
    ours_per = run_ms * 1e3 / 1200 / 16 if run_ms else None
    peer = peer_engine(16)
    table.add("pushed ragdoll-step (anchor scene, N=16)", "us", ours_per, peer, "peer engine (godot3, Bullet)",
              "ratio <= 0.5", "" if peer else "peer engine not installed")


def peer_engine(n, runs=5):
    godot = shutil.which("godot3-server") or shutil.which("godot3")
    if not godot or not PEER_DIR.is_dir():
        return None
    means = []
    for _ in range(runs):
        r = run([godot, "--path", ".", "-s", "main.gd", "--fixed-fps", "120"],
                env={"N": str(n), "MODE": "push"}, cwd=PEER_DIR)
        for line in r.stdout.splitlines():
            if line.startswith("engine="):
                kv = dict(x.split("=", 1) for x in line.split())
                means.append(float(kv["mean_us"]))
    return statistics.median(means) / n if means else None


FIGURES = {"startup": startup, "frame": steady_frame, "level": level_change, "queue": priority_queue,
           "render": render, "ragdolls": ragdolls}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=str(ROOT / "build" / "release"))
    ap.add_argument("--only", default="", help="comma-separated: " + ",".join(FIGURES))
    ap.add_argument("--no-save", action="store_true")
    args = ap.parse_args()
    bin_dir = pathlib.Path(args.build) / "bin"
    chosen = [f for f in args.only.split(",") if f] or list(FIGURES)
    table = Table()
    with tempfile.TemporaryDirectory(prefix="fartgame-headline-") as tmp:
        for name in chosen:
            fn = FIGURES[name]
            if name in ("queue", "render"):
                fn(table, bin_dir)
            else:
                fn(table, bin_dir, pathlib.Path(tmp))
    slug, model, cores = machine()
    print(f"machine: {model}, {cores} cores ({slug})")
    table.show()
    if args.no_save:
        return
    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ")
    path = HERE / "results" / slug / f"{stamp}.csv"
    table.save(path)
    print(f"written {path.relative_to(ROOT)}")
    subprocess.run([sys.executable, str(HERE / "compare.py"), str(path.parent)])


if __name__ == "__main__":
    main()
