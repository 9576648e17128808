#!/usr/bin/env python3
"""Writes the showcase levels (assets/Levels/Showcase/*.json) and their table
(assets/LevelTables/showcase.json): every kind of level object in play, each
level winnable by the autoplayer. Run it after changing a level here:
    python3 tools/make_showcase_levels.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")


def v(x, y, z=0.0):
    return {"x": x, "y": y, "z": z}


def place(template, name, at, **extra):
    node = {"template": template, "name": name, "position": v(*at)}
    node.update(extra)
    return node


def level(name, clear, gameover, gimics, respawn=(-8, 0.05), player_set=None):
    player = {"template": "Characters/Player", "name": "Player", "position": v(*respawn)}
    if player_set:
        player["set"] = player_set
    return {
        "name": name,
        "components": [{"type": "LevelPrefab", "gameClearFlagsParent": "Clear:GameClearFlagsParent",
                        "gameoverFlagsParent": "GameOver:GameOverFlagsParent", "GimicsParent": "Gimics:Gimics",
                        "_playerRespawnTransform": "Respawn", "stageSetter": "Stage:StageColliderSetter",
                        "_camera": "Camera:VirtualCamera", "currentGravity": 9.81}],
        "children": [
            {"template": "Stages/Stage", "name": "Stage",
             "set": {".": {"StageColliderSetter": {"playerFieldOutDetector": "/GameOver/OutOfField"}}}},
            {"name": "Respawn", "tag": "Respawn", "position": v(*respawn)},
            player,
            {"name": "Camera", "position": v(0, 6, -26),
             "components": [{"type": "VirtualCamera", "priority": 10, "lens": {"fieldOfView": 42},
                             "followOffset": v(1.5, 2.0, -17), "damping": v(0.4, 0.5, 0.5)}]},
            {"name": "Clear", "components": [{"type": "GameClearFlagsParent"}], "children": clear},
            {"name": "GameOver", "components": [{"type": "GameOverFlagsParent"}],
             "children": [{"name": "OutOfField", "position": v(0, 7), "scale": v(28, 18, 10),
                           "components": [{"type": "BoxCollider", "isTrigger": True},
                                          {"type": "PlayerOutOfFieldDetector"}]},
                          {"name": "PlayerDown", "components": [{"type": "JudgeIsGameOver"}]}] + gameover},
            {"name": "Gimics", "components": [{"type": "Gimics"}], "children": gimics},
        ],
    }


def platform(name, at, width=3.0):
    return {"name": name, "position": v(*at), "scale": v(width, 0.5, 2.5),
            "components": [{"type": "OnPlayerGoal", "confetti": "/Clear/%s/Confetti:ParticleSystem" % name},
                           {"type": "BoxCollider"},
                           {"type": "MeshRenderer", "mesh": "Cube",
                            "material": {"shader": "Toon", "_Color": "#ffcc33", "_OutlineColor": "#7a4a00",
                                         "_OutlineWidth": 1.5}}],
            "children": [{"template": "Effects/Confetti", "name": "Confetti", "position": v(0, 1, 0)}]}


def ledge(name, at, size):
    return {"name": name, "tag": "Ground", "position": v(*at), "scale": v(*size),
            "components": [{"type": "BoxCollider"},
                           {"type": "MeshRenderer", "mesh": "Cube",
                            "material": {"shader": "Toon", "_Color": "#d9c29a", "_OutlineColor": "#6a5030",
                                         "_OutlineWidth": 1}}]}


LEVELS = {
    # Two rivals are the goals: knock both out with the fart. Props, a torch,
    # a bouncy pad and a bystander fill the room.
    "Rivals": level(
        "Rivals",
        clear=[place("LevelObjects/Rival", "RivalA", (0, 0.05)), place("LevelObjects/Rival", "RivalB", (5, 0.05))],
        gameover=[],
        gimics=[place("LevelObjects/Bystander", "Bystander", (9, 0.05)),
                place("LevelObjects/BlowAwayProp", "Crate1", (-3, 0.4)),
                place("LevelObjects/BlowAwayProp", "Crate2", (2.5, 0.4)),
                place("LevelObjects/Torch", "Torch", (-5.5, 0)),
                place("LevelObjects/Reflector", "Bumper", (10, 0.2)),
                place("LevelObjects/Chain", "Chain", (7.5, 13.5))]),
    # The toilet opens once its two guards are down, then takes the player in.
    "Toilet": level(
        "Toilet",
        clear=[place("LevelObjects/ToiletGoal", "ToiletGoal", (8, 0),
                     set={".": {"ToiletGoal": {"_fartDieBehaviors": ["/Gimics/GuardA:FartDieBehavior",
                                                                       "/Gimics/GuardB:FartDieBehavior"]}}})],
        gameover=[],
        gimics=[place("LevelObjects/Rival", "GuardA", (-1, 0.05)), place("LevelObjects/Rival", "GuardB", (3.5, 0.05))]),
    # Hostile characters around a cubicle goal: a boxer punching a bystander,
    # a shark swimming through another, a waiting kisser and a chasing runner.
    "Hostiles": level(
        "Hostiles",
        clear=[place("LevelObjects/Toilet", "Cubicle", (8.5, 0))],
        gameover=[place("LevelObjects/Boxer", "Boxer", (-10.5, 0.05)),
                  place("LevelObjects/Kisser", "Kisser", (-11, 0.05), set={".": {"RunAndKissPlayer": {"startRunDistance": 3}}}),
                  place("LevelObjects/Shark", "Shark", (1, 7.5))],
        gimics=[place("LevelObjects/Bystander", "Sparring", (-10.5, 0.05, 1.3)),
                place("LevelObjects/Runner", "Runner", (-2, 0.05)),
                ledge("SharkLedge", (4, 7.2), (3, 0.4, 2)),
                place("LevelObjects/Bystander", "Swimmer", (4, 7.45))],
        respawn=(-6, 0.05)),
    # Timed traps: a glove box, an interval nozzle, spikes, a jet and a cannon,
    # all hitting beside the player's way to the goal.
    "Traps": level(
        "Traps",
        clear=[platform("Goal", (8, 1.5))],
        gameover=[place("LevelObjects/GloveBox", "GloveBox", (-11, 1.0)),
                  place("LevelObjects/IntervalNozzle", "Nozzle", (-2, 12.5), rotation=v(180, 0, 0)),
                  place("LevelObjects/Hazard", "Spikes", (2, 0.25)),
                  place("LevelObjects/HazardEmitter", "Jet", (11.5, 10), rotation=v(0, 0, 90)),
                  place("LevelObjects/Cannon", "Cannon", (-11.5, 11.5))],
        gimics=[place("LevelObjects/Bystander", "Target", (-8.6, 0.05))],
        respawn=(-6, 0.05)),
    # A fever hamburger on the way to a toilet with no guards.
    "Fever": level(
        "Fever",
        clear=[place("LevelObjects/ToiletGoal", "ToiletGoal", (8, 0))],
        gameover=[],
        gimics=[place("LevelObjects/FeverHamburger", "Hamburger", (2, 1.0))]),
}

TABLE = {
    "levelsName": ["Showcase/" + name for name in LEVELS],
    "playerParameterScriptable": "PlayerParameters/22",
    "_playerControl": "PlayerControls/PlayerControl19a",
    "fixedTimeStepDivisor": 60,
    "isGoalGame": True,
    "isSeamless": False,
    "isStrengthenFart": False,
    "controlType": 1,
}


def write(path, data):
    path = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


for name, data in LEVELS.items():
    write("Levels/Showcase/%s.json" % name, data)
write("LevelTables/showcase.json", TABLE)
print("wrote", len(LEVELS), "showcase levels and their table")
