#!/usr/bin/env python3
"""Plays a level table headless with the autoplayer for many frames and prints
how the resident memory moved, with the run's error and exception counts.

  tools/soak/soak.py [--frames N] [--level-table NAME] [--game BINARY] [-- GAME ARGS]

The slope is a least-squares fit of resident memory against play time over
the run after its first tenth (loading the first levels is not growth)."""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def slope(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    sxx = sum((x - mx) ** 2 for x, _ in points)
    if sxx == 0:
        return 0.0
    return sum((x - mx) * (y - my) for x, y in points) / sxx


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--frames", type=int, default=400000)
    parser.add_argument("--level-table", default=None)
    parser.add_argument("--game", default=os.path.join(root, "build/release/bin/fartgame"))
    parser.add_argument("--interval", type=float, default=0.5, help="seconds between memory samples")
    parser.add_argument("rest", nargs="*", help="more game options, after --")
    args = parser.parse_args()

    frame_time = 1.0 / 60.0
    with tempfile.TemporaryDirectory(prefix="fartgame-soak-") as data:
        report = os.path.join(data, "report.json")
        command = [args.game, "--headless", "--autoplay", "--frames", str(args.frames), "--data-dir", data,
                   "--report", report, "--log-level", "error"]
        if args.level_table:
            command += ["--level-table", args.level_table]
        command += args.rest
        start = time.monotonic()
        game = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples = []
        while game.poll() is None:
            kb = resident_kb(game.pid)
            if kb is not None:
                samples.append((time.monotonic() - start, kb))
            time.sleep(args.interval)
        wall = time.monotonic() - start
        if game.returncode != 0:
            print(f"soak: the game ended with status {game.returncode}", file=sys.stderr)
            return 1
        with open(report) as f:
            result = json.load(f)
        log_bytes = sum(os.path.getsize(os.path.join(data, name)) for name in os.listdir(data) if ".log" in name)

    if len(samples) < 10:
        print("soak: the run was too short to measure; give more frames", file=sys.stderr)
        return 1
    frames_per_second = args.frames / wall
    play_seconds = args.frames * frame_time
    steady = [(t * frames_per_second * frame_time, kb) for t, kb in samples if t >= wall / 10]
    kb_per_play_second = slope(steady)
    table = args.level_table or "(the A/B test's)"
    print(f"table {table}: {args.frames} frames ({play_seconds:.0f} s of play) in {wall:.0f} s")
    print(f"resident memory: {steady[0][1] / 1024:.1f} MB after the first tenth, {steady[-1][1] / 1024:.1f} MB at the end,"
          f" peak {max(kb for _, kb in samples) / 1024:.1f} MB")
    print(f"slope: {kb_per_play_second:.2f} kB per second of play"
          f" ({kb_per_play_second * 3600 / 1024:.2f} MB per hour of play)")
    errors = result.get("errors", [])
    errors = len(errors) if isinstance(errors, list) else errors
    print(f"levels cleared {result.get('cleared')}, failed {result.get('failed')};"
          f" errors {errors}, exceptions {result.get('exceptions')}; log files {log_bytes / 1024:.0f} kB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
