#!/usr/bin/env python3
"""Compares a machine's latest headline CSV with its previous one.

    bench/compare.py bench/results/<machine>      (or two CSV files: OLD NEW)

Every figure is lower-is-better. One that grew by more than 10 % is flagged;
the exit status is 1 when any was.
"""
import csv
import pathlib
import sys

THRESHOLD = 0.10


def load(path):
    with open(path) as f:
        return {r["figure"]: r for r in csv.DictReader(f)}


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def main():
    args = [pathlib.Path(a) for a in sys.argv[1:]]
    if len(args) == 1 and args[0].is_dir():
        files = sorted(args[0].glob("*.csv"))
        if len(files) < 2:
            print(f"compare: {args[0]} holds {len(files)} result(s); nothing to compare yet")
            return 0
        old, new = files[-2], files[-1]
    elif len(args) == 2:
        old, new = args
    else:
        print(__doc__)
        return 2
    before, after = load(old), load(new)
    worse = 0
    print(f"compare: {new.name} against {old.name}")
    for figure, row in after.items():
        a, b = number(before.get(figure, {}).get("ours")), number(row.get("ours"))
        if a is None or b is None or a == 0:
            continue
        change = (b - a) / abs(a)
        flag = ""
        if change > THRESHOLD:
            flag = "  WORSE"
            worse += 1
        print(f"  {figure:48} {a:14.5g} -> {b:14.5g}  {change:+7.1%}{flag}")
    if worse:
        print(f"compare: {worse} figure(s) more than {THRESHOLD:.0%} worse")
    return 1 if worse else 0


if __name__ == "__main__":
    sys.exit(main())
