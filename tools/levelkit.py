"""Building blocks for level generators: levels on the shared base
(assets/Levels/LevelBase.json), placed objects, and writing or checking the
generated files. A generator lists its files and calls `emit`; run with
--check it writes nothing and fails when a file on disk differs.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.normpath(os.path.join(HERE, "..", "assets"))


GROUND = 0.05  # where a character stands on the ground

# The view the player gets on a portrait phone: the camera's 42 degree lens is
# widened to the screen's shape (x 0.8 / (9/16)). The level is framed in the
# band above the banner (the bottom 9 %) with room to spare below; tables with
# a shop frame their levels at run time ("followFraming"), clear of it.
FOV = 42 * 0.8 / (9 / 16)
ASPECT = 9 / 16
BAND = (0.31, 0.93)  # bottom and top of the free band, as shares of the height
SIDE = 0.06
SPINE = 1.0  # the spine above the spawn point, which the camera follows


def framing(spawn, points, pad=1.8, nearest=15.0):
    """The follow offset that shows `spawn` and every (x, y) of `points`
    inside the free band of the start screen, with `pad` world units around each."""
    xs = [spawn[0]] + [p[0] for p in points]
    ys = [spawn[1] + SPINE] + [p[1] for p in points]
    tan = math.tan(math.radians(FOV / 2))
    half_w = (max(xs) - min(xs)) / 2 + pad
    half_h = (max(ys) - min(ys)) / 2 + pad
    band = BAND[1] - BAND[0]
    distance = max(nearest, half_w / (tan * ASPECT * (1 - 2 * SIDE)), half_h / (tan * band))
    # The lowest point at the band's bottom: the room to spare goes to the sky the player flies into.
    centre_x = (max(xs) + min(xs)) / 2
    centre_y = min(ys) - pad + (0.5 - BAND[0]) * 2 * distance * tan
    return (round(centre_x - spawn[0], 2), round(centre_y - (spawn[1] + SPINE), 2), round(-distance, 2))


def v(x, y, z=0):
    return {"x": x, "y": y, "z": z}


def place(template, name, at, **members):
    """An object built from a template, at (x, y[, z]); `members` add rotation, scale, set..."""
    node = {"template": template, "name": name, "position": v(*at)}
    node.update(members)
    return node


def pad(name, at, width=3.0):
    """A goal pad centred at `at`; stand it on a block."""
    node = place("Levels/Parts/GoalPad", name, at)
    if width != 3.0:
        node["scale"] = v(width, 0.5, 2.5)
    return node


def block(name, at, size):
    return place("Levels/Parts/Block", name, at, scale=v(*size))


def pad_on_block(name, x, top, width=3.0, depth=4.0):
    """A goal pad on a pillar that rises from the ground (y = 0) to `top`, the pad's underside."""
    nodes = [pad(name, (x, top + 0.25), width)]
    if top > 0.01:
        nodes.append(block(name + "Stand", (x, top / 2), (width, top, depth)))
    return nodes


# The stage's front and back walls at +-2 instead of +-3.5: bodies that drift
# in depth stay in line with the goals (a toilet's bowl is about 1 deep).
SHALLOW = {"Stage/Front": {"position": v(0, 7, -2)}, "Stage/Back": {"position": v(0, 7, 2)}}


def level(name, spawn=(-8, 0.05), clear=(), gameover=(), gimics=(), camera=None, gravity=None, player_set=None,
          shallow=False):
    """A level on the base. `camera` is the follow offset (x, y, z) from the player's spine;
    `shallow` brings the front and back walls in (SHALLOW)."""
    sets = {}
    if shallow:
        sets.update(SHALLOW)
    if gravity is not None:
        sets["."] = {"LevelPrefab": {"currentGravity": gravity}}
    sets["Respawn"] = {"position": v(*spawn)}
    sets["Player"] = {"position": v(*spawn)}
    if player_set:
        sets["Player"]["set"] = player_set
    if camera is not None:
        sets["Camera"] = {"VirtualCamera": {"followOffset": v(*camera)}}
    for key, nodes in (("Clear", clear), ("GameOver", gameover), ("Gimics", gimics)):
        if nodes:
            sets[key] = {"children": list(nodes)}
    return {"template": "Levels/LevelBase", "name": name, "set": sets}


def _render(data):
    """JSON with one placed object per line, so a level reads top to bottom."""
    lines = ["{"]
    keys = [k for k in data if k != "set"]
    for k in keys:
        lines.append(" %s: %s," % (json.dumps(k), json.dumps(data[k])))
    if "set" not in data:
        lines[-1] = lines[-1].rstrip(",")
        return "\n".join(lines + ["}"]) + "\n"
    lines.append(' "set": {')
    items = list(data["set"].items())
    for i, (path, value) in enumerate(items):
        comma = "," if i < len(items) - 1 else ""
        if list(value) == ["children"]:
            lines.append("  %s: {\"children\": [" % json.dumps(path))
            for j, child in enumerate(value["children"]):
                lines.append("   " + json.dumps(child) + ("," if j < len(value["children"]) - 1 else ""))
            lines.append("  ]}" + comma)
        else:
            lines.append("  %s: %s%s" % (json.dumps(path), json.dumps(value), comma))
    return "\n".join(lines + [" }", "}"]) + "\n"


def emit(generator, files):
    """Writes {asset path: data}, each marked with its generator; with --check, compares instead.

    Files in the same folders that name this generator but are no longer written count as stale."""
    check = "--check" in sys.argv[1:]
    stale = []
    folders = set()
    for path, data in files.items():
        data = dict(data)
        data["generatedBy"] = generator
        files[path] = data
        folders.add(os.path.dirname(path))
    for folder in folders:
        full = os.path.join(ASSETS, folder)
        if not os.path.isdir(full):
            continue
        for entry in sorted(os.listdir(full)):
            rel = os.path.join(folder, entry)
            if not entry.endswith(".json") or rel in files:
                continue
            with open(os.path.join(full, entry)) as f:
                try:
                    if json.load(f).get("generatedBy") == generator:
                        stale.append(rel)
                except ValueError:
                    pass
    differ = []
    for path, data in files.items():
        text = _render(data) if data.get("template") == "Levels/LevelBase" else json.dumps(data, indent=1) + "\n"
        full = os.path.join(ASSETS, path)
        if check:
            old = open(full).read() if os.path.exists(full) else None
            if old != text:
                differ.append(path)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
    if check:
        for path in differ:
            print("%s: out of date with %s (run it)" % (path, generator))
        for path in stale:
            print("%s: written by %s but no longer made by it (delete it)" % (path, generator))
        sys.exit(1 if differ or stale else 0)
    for path in stale:
        os.remove(os.path.join(ASSETS, path))
    print("%s: wrote %d files" % (generator, len(files)))
