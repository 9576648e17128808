#!/usr/bin/env python3
"""Splits a callgrind profile into the project's own instructions and those
spent inside outside libraries (Bullet, the GL driver), counting a library's
calls back out (to libc, libm) as the library's.

    cg_split.py PROFILE [--frames N]   prints JSON: total, external per group, own, own_share

A library's share is its functions' own instructions plus what its calls into
the C and C++ runtimes cost; what it calls back into (our constraint rows,
our contact callbacks) is ours, and so is everything else.
"""
import json
import re
import sys

EXTERNAL = {
    "bullet": re.compile(r"libBullet|libLinearMath"),
    "gl": re.compile(r"libGL|libEGL|libgallium|libLLVM|swrast|libglapi|libepoxy|dri/|libOSMesa|libgbm|libdrm"),
}


def group_of(obj):
    for name, pattern in EXTERNAL.items():
        if pattern.search(obj):
            return name
    return None


def parse(path):
    """Yields self cost per (object, function) and inclusive costs of call edges."""
    objects, files, functions = {}, {}, {}
    self_cost = {}
    edges = {}  # (caller fn id, callee fn id) -> inclusive Ir
    fn_object = {}
    total = 0
    positions = ["line"]
    current_ob = current_fn = None
    call_ob = call_fn = None
    pending_call = False

    def name(table, text):
        m = re.match(r"\((\d+)\)(?:\s+(.*))?$", text.strip())
        if m:
            key = m.group(1)
            if m.group(2) is not None:
                table[key] = m.group(2)
            return table.get(key, key)
        return text.strip()

    with open(path, errors="replace") as f:
        for line in f:
            if not line or line[0] == "\n":
                continue
            c = line[0]
            if c.isdigit() or c in "+-*":
                parts = line.split()
                cost = int(parts[len(positions)]) if len(parts) > len(positions) else 0
                if pending_call:
                    key = (current_fn, call_fn)
                    edges[key] = edges.get(key, 0) + cost
                    fn_object.setdefault(call_fn, call_ob)
                    pending_call = False
                else:
                    self_cost[current_fn] = self_cost.get(current_fn, 0) + cost
                continue
            if line.startswith("positions:"):
                positions = line.split()[1:]
            elif line.startswith("ob="):
                current_ob = name(objects, line[3:])
            elif line.startswith("fn="):
                current_fn = name(functions, line[3:])
                fn_object[current_fn] = current_ob
                call_ob = current_ob
            elif line.startswith("cob="):
                call_ob = name(objects, line[4:])
            elif line.startswith("cfn="):
                call_fn = name(functions, line[4:])
                fn_object.setdefault(call_fn, call_ob)
            elif line.startswith("calls="):
                pending_call = True
            elif line.startswith("summary:") or line.startswith("totals:"):
                total = max(total, int(line.split()[1]))
            elif line.startswith("fl=") or line.startswith("fi=") or line.startswith("fe="):
                name(files, line[3:])
            elif line.startswith("cfi=") or line.startswith("cfl="):
                name(files, line[4:])
    return self_cost, edges, fn_object, total


SYSTEM = re.compile(r"/libc\.so|/libm\.so|libstdc\+\+|libgcc_s|ld-linux|/libpthread|vgpreload|\?\?\?$")


# Bullet's inline helpers that a library of ours happens to export: Bullet's own
# calls to them bind to our copy, so they go by name to whoever called them.
BULLET_INLINE = re.compile(r"^(bt[A-Z]\w*(<[^>]*>)?::|bt[A-Z]\w*\(|quatRotate\(|shortestArcQuat)")


def kind_of(obj, fn=""):
    group = group_of(obj)
    if group:
        return group
    if SYSTEM.search(obj) or BULLET_INLINE.match(fn):
        return "system"
    return "own"


def split(path):
    self_cost, edges, fn_object, total = parse(path)
    if total == 0:
        total = sum(self_cost.values())
    kinds = {fn: kind_of(obj or "", fn) for fn, obj in fn_object.items()}
    groups = {name: 0 for name in EXTERNAL}
    for fn, cost in self_cost.items():
        if kinds.get(fn) in groups:
            groups[kinds[fn]] += cost
    # The C and C++ runtimes (allocation, copies, maths) belong to whoever called them.
    # Only one level deep: what a runtime function calls in turn is not followed.
    for (caller, callee), cost in edges.items():
        if kinds.get(caller) in groups and kinds.get(callee) == "system":
            groups[kinds[caller]] += cost
    own = total - sum(groups.values())
    return {"total": total, **groups, "own": own, "own_share": own / total if total else 0.0}


if __name__ == "__main__":
    frames = 1
    args = sys.argv[1:]
    if "--frames" in args:
        i = args.index("--frames")
        frames = int(args[i + 1])
        del args[i:i + 2]
    result = split(args[0])
    result["per_frame"] = result["total"] / frames
    print(json.dumps(result))
