#!/usr/bin/env python3
"""Writes the showcase levels (assets/Levels/Showcase/*.json) and their table
(assets/LevelTables/showcase.json): every kind of level object in play, each
level winnable by the autoplayer. Run it after changing a level here:
    python3 tools/make_showcase_levels.py            (write)
    python3 tools/make_showcase_levels.py --check    (fail if the files differ)
"""
from levelkit import block, emit, framing, level, pad_on_block, place

LEVELS = [
    # Two rivals are the goals: knock both out with the fart. Props, a torch,
    # a bouncy pad and a bystander fill the room.
    level("Rivals", camera=framing((-8, 0.05), [(0, 1), (5, 1)]),
          clear=[place("LevelObjects/Rival", "RivalA", (0, 0.05)), place("LevelObjects/Rival", "RivalB", (5, 0.05))],
          gimics=[place("LevelObjects/Bystander", "Bystander", (9, 0.05)),
                  place("LevelObjects/BlowAwayProp", "Crate1", (-3, 0.4)),
                  place("LevelObjects/BlowAwayProp", "Crate2", (2.5, 0.4)),
                  place("LevelObjects/Torch", "Torch", (-5.5, 0)),
                  place("LevelObjects/Reflector", "Bumper", (10, 0.2)),
                  place("LevelObjects/Chain", "Chain", (7.5, 13.5))]),
    # The toilet opens once its two guards are down, then takes the player in.
    level("Toilet", camera=framing((-8, 0.05), [(8, 1), (-1, 1)]),
          clear=[place("LevelObjects/ToiletGoal", "ToiletGoal", (8, 0),
                       set={".": {"ToiletGoal": {"_fartDieBehaviors": ["/Gimics/GuardA:FartDieBehavior",
                                                                         "/Gimics/GuardB:FartDieBehavior"]}}})],
          gimics=[place("LevelObjects/Rival", "GuardA", (-1, 0.05)),
                  place("LevelObjects/Rival", "GuardB", (3.5, 0.05))]),
    # Hostile characters around a cubicle goal: a boxer punching a bystander,
    # a shark swimming through another, a waiting kisser and a chasing runner.
    level("Hostiles", spawn=(-6, 0.05), camera=framing((-6, 0.05), [(8.5, 2), (1, 8)]),
          clear=[place("LevelObjects/Toilet", "Cubicle", (8.5, 0))],
          gameover=[place("LevelObjects/Boxer", "Boxer", (-10.5, 0.05)),
                    place("LevelObjects/Kisser", "Kisser", (-11, 0.05),
                          set={".": {"RunAndKissPlayer": {"startRunDistance": 3}}}),
                    place("LevelObjects/Shark", "Shark", (1, 7.5))],
          gimics=[place("LevelObjects/Bystander", "Sparring", (-10.5, 0.05, 1.3)),
                  place("LevelObjects/Runner", "Runner", (-2, 0.05)),
                  block("SharkLedge", (4, 7.2), (3, 0.4, 2)),
                  place("LevelObjects/Bystander", "Swimmer", (4, 7.45))]),
    # Timed traps: a glove box, an interval nozzle, spikes, a jet and a cannon,
    # all hitting beside the player's way to the goal.
    level("Traps", spawn=(-6, 0.05), camera=framing((-6, 0.05), [(8, 1.75)]),
          clear=pad_on_block("Goal", 8, 1.25)[:1],
          gameover=[place("LevelObjects/GloveBox", "GloveBox", (-11, 1.0)),
                    place("LevelObjects/IntervalNozzle", "Nozzle", (-2, 12.5), rotation={"x": 180, "y": 0, "z": 0}),
                    place("LevelObjects/Hazard", "Spikes", (2, 0.25)),
                    place("LevelObjects/HazardEmitter", "Jet", (11.5, 10), rotation={"x": 0, "y": 0, "z": 90}),
                    place("LevelObjects/Cannon", "Cannon", (-11.5, 11.5))],
          gimics=[place("LevelObjects/Bystander", "Target", (-8.6, 0.05))] + pad_on_block("Goal", 8, 1.25)[1:]),
    # A fever hamburger on the way to a toilet with no guards.
    level("Fever", camera=framing((-8, 0.05), [(8, 1), (2, 1)]),
          clear=[place("LevelObjects/ToiletGoal", "ToiletGoal", (8, 0))],
          gimics=[place("LevelObjects/FeverHamburger", "Hamburger", (2, 1.0))]),
]

TABLE = {
    "levelsName": ["Showcase/" + lv["name"] for lv in LEVELS],
    "playerParameterScriptable": "PlayerParameters/22",
    "_playerControl": "PlayerControls/PlayerControl19a",
    "fixedTimeStepDivisor": 60,
    "isGoalGame": True,
    "isSeamless": False,
    "isStrengthenFart": False,
    "controlType": 1,
}

files = {"Levels/Showcase/%s.json" % lv["name"]: lv for lv in LEVELS}
files["LevelTables/showcase.json"] = TABLE
emit("tools/make_showcase_levels.py", files)
