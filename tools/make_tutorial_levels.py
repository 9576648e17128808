#!/usr/bin/env python3
"""Writes the six tutorial levels (assets/Levels/Tutorial/*.json), plain hops
to a goal pad that the first tables of every control scheme start from.
    python3 tools/make_tutorial_levels.py            (write)
    python3 tools/make_tutorial_levels.py --check    (fail if the files differ)
"""
from levelkit import block, emit, framing, level, pad_on_block


def tutorial(name, spawn, pads, blocks=(), gravity=None):
    """`pads`: (name, x, top of its stand, width); the camera shows the spawn and every pad."""
    clear, stands = [], []
    for pad_name, x, top, width in pads:
        nodes = pad_on_block(pad_name, x, top, width)
        clear.append(nodes[0])
        stands.extend(nodes[1:])
    at = (spawn, 0.05)
    return level(name, spawn=at, clear=clear, gimics=list(blocks) + stands, gravity=gravity,
                 camera=framing(at, [(x, top + 0.5) for _, x, top, _ in pads]))


LEVELS = [
    tutorial("Level1", -8, [("Goal", 7, 1.25, 3.0)]),
    tutorial("Level2", -8, [("Goal", 8, 4.75, 3.0)], [block("Wall", (0, 2.5), (1.5, 5, 4))]),
    tutorial("Level3", -8, [("Goal", 8, 8.75, 3.0)],
             [block("Step1", (-2, 2), (4, 0.6, 4)), block("Step2", (3, 5), (4, 0.6, 4))]),
    tutorial("Level4", 8, [("Goal", -8, 6.75, 3.0)], [block("Pillar", (2, 4), (1.2, 8, 4))]),
    # The first pad rests on the shelf, so it needs no stand of its own.
    tutorial("Level5", -8, [("GoalB", 8, 2.75, 3.0)], [block("Shelf", (-1, 5.5), (3, 0.5, 4))]),
    tutorial("Level6", -9, [("Goal", 9, 10.75, 2.5)],
             [block("Low", (-4, 1.5), (3, 3, 4)), block("Mid", (1, 4), (3, 0.6, 4)), block("High", (5.5, 7.5), (3, 0.6, 4))],
             gravity=8.5),
]
# Level 5 has a second pad on its shelf.
LEVELS[4]["set"]["Clear"]["children"].insert(0, {"template": "Levels/Parts/GoalPad", "name": "GoalA",
                                                 "position": {"x": -1, "y": 6, "z": 0}, "scale": {"x": 2.5, "y": 0.5, "z": 2.5}})
LEVELS[4]["set"]["Camera"] = {"VirtualCamera": {"followOffset": dict(zip("xyz", framing((-8, 0.05), [(-1, 6.5), (8, 3.25)])))}}

emit("tools/make_tutorial_levels.py", {"Levels/Tutorial/%s.json" % lv["name"]: lv for lv in LEVELS})
