#!/usr/bin/env python3
"""Fails when a generated asset is out of date with its generator: finds every
asset that names its generator ("generatedBy") and runs each such generator
with --check, which compares what it would write with what is on disk."""
import json
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
generators = {}
for folder, _, names in os.walk(os.path.join(ROOT, "assets")):
    for name in names:
        if not name.endswith(".json"):
            continue
        path = os.path.join(folder, name)
        try:
            with open(path) as f:
                data = json.load(f)
        except ValueError as e:
            print("%s: not JSON (%s)" % (os.path.relpath(path, ROOT), e))
            sys.exit(1)
        if isinstance(data, dict) and "generatedBy" in data:
            generators.setdefault(data["generatedBy"], []).append(os.path.relpath(path, ROOT))

failed = False
for generator, files in sorted(generators.items()):
    script = os.path.join(ROOT, generator)
    if not os.path.isfile(script):
        print("%s: named by %d files (%s, ...) but not found" % (generator, len(files), files[0]))
        failed = True
        continue
    if subprocess.call([sys.executable, script, "--check"], cwd=ROOT) != 0:
        failed = True
print("%d generators checked" % len(generators))
sys.exit(1 if failed else 0)
