#!/usr/bin/env python3
"""Writes the templates of the objects a level designer places under a level's
three containers (assets/LevelObjects/*.json) and their effects
(assets/Effects/*.json). Characters are the shared humanoid ragdoll with
their own parts added. Run it after changing a template here:
    python3 tools/make_level_objects.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")


def v(x, y, z):
    return {"x": x, "y": y, "z": z}


def toon(color, outline="#000000", width=1.2):
    return {"shader": "Toon", "_Color": color, "_OutlineColor": outline, "_OutlineWidth": width}


def mesh(kind, color, outline="#000000", width=1.2):
    return {"type": "MeshRenderer", "mesh": kind, "material": toon(color, outline, width)}


def sound(clips, volume=-6.0, manual=True):
    return {"type": "SoundPlayer", "manual": manual,
            "entries": [{"leastVersion": 0, "clipNames": clips, "volumeMin": volume, "volumeMax": volume,
                         "pitchMin": 0.95, "pitchMax": 1.05}]}


def span(lo, hi):
    return {"mode": 1, "constantMin": lo, "constantMax": hi}


def colors(lo, hi):
    return {"mode": 1, "colorMin": lo, "colorMax": hi}


def emitter(**main_and_modules):
    """A particle system: keyword arguments are its main module, except the modules themselves."""
    modules = {k: main_and_modules.pop(k) for k in list(main_and_modules)
               if k in ("emission", "shape", "collision", "sizeOverLifetime", "colorOverLifetime", "renderer")}
    ps = {"type": "ParticleSystem", "main": main_and_modules}
    ps.update(modules)
    return ps


def burst(count):
    return {"rateOverTime": 0, "bursts": [{"time": 0, "count": count}]}


FADE = {"enabled": True, "startColor": "#ffffffff", "endColor": "#ffffff00"}

# Fart puffs are drawn this much bigger than they collide: a soft cloud that
# looks generous while its reach stays what the levels were balanced for.
PUFF_GROWTH = 1.6


def bigger_puffs(start, end):
    return {"enabled": True, "startMultiplier": start * PUFF_GROWTH, "endMultiplier": end * PUFF_GROWTH}

# ---------------------------------------------------------------- effects

CONFETTI_COLOURS = [("Pink", "#ff3b6b", "#ff7aa8"), ("Yellow", "#ffd23f", "#ffef7a"), ("Blue", "#2fa8ff", "#7ad8ff"),
                    ("Green", "#3bd16f", "#9af07a")]


def confetti_chips(colour_min, colour_max):
    return emitter(duration=2, looping=False, startLifetime=span(1.4, 2.4), startSpeed=span(7, 12),
                   startSize=span(0.22, 0.36), startRotation=span(0, 360), startColor=colors(colour_min, colour_max),
                   gravityModifier=0.8, simulationSpace=1, playOnAwake=False, maxParticles=60, emission=burst(40),
                   shape={"shapeType": 2, "radius": 0.4, "rotation": v(-90, 0, 0)},
                   colorOverLifetime={"enabled": True, "startColor": "#ffffffff", "endColor": "#ffffff00"},
                   renderer={"sprite": 2})


def own_seed(ps, seed):
    """A purely cosmetic emitter draws from a stream of its own: taking numbers
    from the engine's would shift every draw after it, and with them how the
    levels play out."""
    return ps | {"useAutoRandomSeed": False, "randomSeed": seed}


def confetti():
    """A burst of chips in four colours; playing the root plays them all. The
    root draws its seed as the one-colour burst did; the others have their own."""
    (_, lo, hi), rest = CONFETTI_COLOURS[0], CONFETTI_COLOURS[1:]
    return {"name": "Confetti", "comment": "A burst of confetti chips in four colours.",
            "components": [confetti_chips(lo, hi)],
            "children": [{"name": name, "components": [own_seed(confetti_chips(a, b), 101 + k)]}
                         for k, (name, a, b) in enumerate(rest)]}


def playing_on_awake():
    """Overrides that make a confetti burst start by itself when its object wakes."""
    sets = {".": {"ParticleSystem": {"main": {"playOnAwake": True}}}}
    for name, _, _ in CONFETTI_COLOURS[1:]:
        sets[name] = {"ParticleSystem": {"main": {"playOnAwake": True}}}
    return sets


DUST = emitter(duration=1, looping=False, startLifetime=span(0.35, 0.6), startSpeed=span(1.2, 2.4),
               startSize=span(0.35, 0.6), startColor=colors("#e8dcc8", "#ffffff"), gravityModifier=-0.05,
               simulationSpace=1, playOnAwake=False, maxParticles=40, emission={"rateOverTime": 0},
               shape={"shapeType": 2, "radius": 0.15, "rotation": v(-90, 0, 0)},
               sizeOverLifetime={"enabled": True, "startMultiplier": 0.6, "endMultiplier": 1.6},
               colorOverLifetime={"enabled": True, "startColor": "#ffffffc0", "endColor": "#ffffff00"},
               renderer={"sprite": 1})

EFFECTS = {
    "Sick": {"name": "Sick", "comment": "Green bubbles over a knocked-out character's head.",
             "components": [emitter(duration=1, looping=True, startLifetime=span(0.6, 1.0), startSpeed=span(0.5, 1.2),
                                    startSize=span(0.12, 0.22), startColor=colors("#8fdc4a", "#c8f27a"),
                                    gravityModifier=-0.1, simulationSpace=1, playOnAwake=False, maxParticles=60,
                                    emission={"rateOverTime": 18},
                                    shape={"shapeType": 1, "radius": 0.15}, colorOverLifetime=FADE)]},
    # Gold stars, not additive white: the toilet stands against a pale sky, and
    # the lid opening is the moment the player has been working for.
    "Light": {"name": "Light", "comment": "A column of light when the toilet lid starts opening.",
              "components": [emitter(duration=1.5, looping=False, startLifetime=span(0.9, 1.5),
                                     startSpeed=span(3, 6), startSize=span(0.3, 0.6),
                                     startColor=colors("#ffc21a", "#fff06a"), simulationSpace=1, playOnAwake=False,
                                     maxParticles=220, emission={"rateOverTime": 90, "bursts": [{"time": 0, "count": 40}]},
                                     shape={"shapeType": 0, "radius": 0.45, "angle": 12, "rotation": v(-90, 0, 0)},
                                     sizeOverLifetime={"enabled": True, "startMultiplier": 1.0, "endMultiplier": 0.4},
                                     colorOverLifetime=FADE, renderer={"sprite": 3})]},
    "Bite": {"name": "Bite", "comment": "A red splash where the shark bites; shown by the knock-out it is handed to.",
             "components": [emitter(duration=1, looping=False, startLifetime=span(0.4, 0.8), startSpeed=span(2, 5),
                                    startSize=span(0.15, 0.3), startColor=colors("#ff2d2d", "#b00020"),
                                    gravityModifier=0.6, simulationSpace=1, playOnAwake=True, maxParticles=60,
                                    emission=burst(40), shape={"shapeType": 1, "radius": 0.2}, colorOverLifetime=FADE),
                            sound(["bite"], -3, manual=False)]},
    "Hit": {"name": "Hit", "comment": "A star burst where a hazard knocks a character out.",
            "components": [emitter(duration=1, looping=False, startLifetime=span(0.3, 0.6), startSpeed=span(4, 7),
                                   startSize=span(0.15, 0.3), startColor=colors("#ffffff", "#ffe14d"),
                                   simulationSpace=1, playOnAwake=True, maxParticles=40, emission=burst(30),
                                   shape={"shapeType": 1, "radius": 0.1}, colorOverLifetime=FADE),
                           sound(["punch"], -3, manual=False)]},
    "Sparkle": {"name": "Sparkle", "comment": "Idle twinkle around a pick-up.",
                "components": [emitter(duration=1, looping=True, startLifetime=span(0.5, 0.9), startSpeed=span(0.2, 0.6),
                                       startSize=span(0.08, 0.16), startColor=colors("#fff3a0", "#ffd23f"),
                                       simulationSpace=1, playOnAwake=True, maxParticles=40,
                                       emission={"rateOverTime": 20}, shape={"shapeType": 1, "radius": 0.6},
                                       colorOverLifetime=FADE, renderer={"blend": 1})]},
    "RivalFart": {"name": "RivalFart",
                  "comment": "A rival's fart cloud: its puffs shove the player a little but knock nobody out.",
                  "components": [emitter(duration=1, looping=True, startLifetime=span(0.4, 0.6), startSpeed=5,
                                         startSize=span(0.4, 0.7), startColor=colors("#b07ad9", "#7d4fa8"),
                                         gravityModifier=-0.05, simulationSpace=1, playOnAwake=True, maxParticles=80,
                                         emission={"rateOverTime": 70},
                                         shape={"shapeType": 0, "radius": 0.1, "angle": 22, "rotation": v(90, 0, 0)},
                                         collision={"enabled": True, "response": 0, "bounce": 0.2, "dampen": 0.5,
                                                    "lifetimeLoss": 0.2, "sendCollisionMessages": True,
                                                    "radiusScale": 1 / PUFF_GROWTH},
                                         sizeOverLifetime=bigger_puffs(0.6, 1.6),
                                         colorOverLifetime={"enabled": True, "startColor": "#ffffffe0",
                                                            "endColor": "#ffffff00"}, renderer={"sprite": 1}),
                                 {"type": "BlowOffPlayer", "collisionType": 2, "isKillPlayer": False, "blowForce": 0.4}]},
    "Spray": {"name": "Spray", "comment": "A hazard jet: its drops knock out whoever they hit.",
              "components": [emitter(duration=1, looping=True, startLifetime=0.7, startSpeed=9,
                                     startSize=span(0.15, 0.25), startColor=colors("#ff7a1a", "#ffd21a"),
                                     gravityModifier=0.3, simulationSpace=1, playOnAwake=True, maxParticles=120,
                                     emission={"rateOverTime": 120},
                                     shape={"shapeType": 0, "radius": 0.05, "angle": 6},
                                     collision={"enabled": True, "response": 2, "sendCollisionMessages": True},
                                     colorOverLifetime=FADE),
                             {"type": "BlowOffPlayer", "collisionType": 2, "blowForce": 40,
                              "playerDeadColor": "#5a3a2aff", "hitParticle": "Hit:ParticleSystem"}],
              "children": [{"template": "Effects/Hit", "name": "Hit"}]},
}


# ---------------------------------------------------------------- looks

HEAD = "Animated/Hips/Spine/Chest/Head"
CHEST = "Animated/Hips/Spine/Chest"
HAND = {"Left": "Animated/Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand",
        "Right": "Animated/Hips/Spine/Chest/RightUpperArm/RightLowerArm/RightHand"}
HEAD_RADIUS = 0.19


def flat(color):
    """Face paint: unlit, so eyes and mouths read the same in light and shade."""
    return {"shader": "Unlit", "_Color": color}


def piece(name, kind, material, position, scale, rotation=None, shadows=False):
    node = {"name": name, "position": v(*position), "scale": v(*scale),
            "components": [{"type": "MeshRenderer", "mesh": kind, "castShadows": shadows, "material": material}]}
    if rotation:
        node["rotation"] = v(*rotation)
    return node


def on_face(x, y, lift=0.0):
    """A point on the head's camera side (-z), `lift` out of the surface."""
    r = HEAD_RADIUS + lift
    return x, y, -max(0.0, r * r - x * x - y * y) ** 0.5


def stroke(name, x, y, angle, length=0.05, width=0.018, color="#1c1c28"):
    return piece(name, "Capsule", flat(color), on_face(x, y, 0.006), (width, length / 2, width), (0, 0, angle))


def eyes_open(pupil="#1c1c28"):
    parts = []
    for side, x in (("L", -0.068), ("R", 0.068)):
        parts += [piece("Eye" + side, "Sphere", flat("#ffffff"), on_face(x, 0.03, -0.004), (0.085, 0.1, 0.04)),
                  piece("Pupil" + side, "Sphere", flat(pupil), on_face(x * 0.93, 0.022, 0.008), (0.05, 0.062, 0.02)),
                  piece("Shine" + side, "Sphere", flat("#ffffff"), on_face(x * 0.8, 0.042, 0.014), (0.018, 0.018, 0.01))]
    return parts


def mouth_smile(color="#7a1f2b"):
    return [piece("Mouth", "Hemisphere", flat(color), on_face(0, -0.07, -0.004), (0.075, 0.07, 0.02), (0, 0, 180))]


def blush():
    return [piece("Blush" + side, "Sphere", flat("#ff8fa3"), on_face(x, -0.035, -0.006), (0.05, 0.028, 0.02))
            for side, x in (("L", -0.115), ("R", 0.115))]


def face(mouth=True, features=()):
    """A head frame turned to the camera: the four moods and what the head wears."""
    mouths = mouth_smile if mouth else (lambda *_: [])
    calm = eyes_open() + mouths() + blush()
    # Screwed-up eyes, gritted teeth and a drop of sweat: pushing hard.
    strain = ([stroke("EyeL1", -0.075, 0.045, 60), stroke("EyeL2", -0.075, 0.015, -60),
               stroke("EyeR1", 0.075, 0.045, -60), stroke("EyeR2", 0.075, 0.015, 60)] +
              ([piece("Teeth", "RoundedBox", flat("#ffffff"), on_face(0, -0.07, -0.002), (0.095, 0.04, 0.02))] if mouth else []) +
              [piece("Sweat", "Sphere", flat("#8fd8ff"), on_face(0.13, 0.1, 0.0), (0.03, 0.045, 0.03))] + blush())
    stars = {"name": "Stars", "position": v(0, HEAD_RADIUS + 0.06, 0), "children": [
        piece("Star%d" % k, "Star", toon("#ffd23f", "#7a5a00", 0.6),
              (0.22 * math.sin(math.radians(a)), 0, -0.22 * math.cos(math.radians(a))), (0.11, 0.11, 0.11))
        for k, a in enumerate((0, 120, 240))]}
    knocked = ([stroke("EyeL1", -0.07, 0.03, 45, 0.06), stroke("EyeL2", -0.07, 0.03, -45, 0.06),
                stroke("EyeR1", 0.07, 0.03, 45, 0.06), stroke("EyeR2", 0.07, 0.03, -45, 0.06)] +
               ([piece("Mouth", "Sphere", flat("#7a1f2b"), on_face(0, -0.075, -0.004), (0.04, 0.05, 0.02))] if mouth else []) +
               [stars])
    happy = ([stroke("EyeL1", -0.085, 0.03, -55), stroke("EyeL2", -0.055, 0.03, 55),
              stroke("EyeR1", 0.055, 0.03, -55), stroke("EyeR2", 0.085, 0.03, 55)] +
             ([piece("Mouth", "Hemisphere", flat("#7a1f2b"), on_face(0, -0.06, -0.004), (0.11, 0.1, 0.02), (0, 0, 180)),
               piece("Tongue", "Sphere", flat("#ff6f8a"), on_face(0, -0.08, 0.002), (0.05, 0.025, 0.01))] if mouth else []) +
             blush())
    children = [{"name": "Calm", "children": calm}, {"name": "Strain", "active": False, "children": strain},
                {"name": "KnockedOut", "active": False, "children": knocked},
                {"name": "Happy", "active": False, "children": happy}]
    return {"name": "Face", "children": children + list(features)}


FACE_LOOK = {"type": "CharacterFace", "face": "Face", "head": HEAD + "/Centre", "below": CHEST,
             "calm": "Face/Calm", "strain": "Face/Strain", "knockedOut": "Face/KnockedOut", "happy": "Face/Happy",
             "dizzy": "Face/KnockedOut/Stars", "body": "Animated/Body:SkinnedMeshRenderer", "headPart": 3}


# What each character wears on its head, in the face frame (+y the crown, -z the camera).
TUFT = [piece("Tuft%d" % k, "Cone", toon("#8a5a20", "#3a2208", 0.8), (x, HEAD_RADIUS + 0.03, 0.0), (0.06, 0.12, 0.06), (0, 0, a))
        for k, (x, a) in enumerate(((-0.03, 25), (0.03, -20)))]
SPIKES = [piece("Spike%d" % k, "Cone", toon("#ff4fa0", "#6a1040", 0.8),
                (x, (HEAD_RADIUS ** 2 - x * x) ** 0.5 + 0.02, 0.0), (0.09, 0.16, 0.09), (0, 0, -a))
          for k, (x, a) in enumerate(((-0.1, -35), (0.0, 0), (0.1, 35)))]
CAP = [piece("Cap", "Hemisphere", toon("#e74c3c", "#5a1010", 0.8), (0, 0.1, 0.0), (0.42, 0.3, 0.42)),
       piece("Visor", "RoundedBox", toon("#c0392b", "#5a1010", 0.8), (0, 0.1, -0.2), (0.3, 0.03, 0.16), (-10, 0, 0))]
BUN = [piece("Hair", "Hemisphere", toon("#6a3a1a", "#2a1408", 0.8), (0, 0.07, 0.012), (0.41, 0.3, 0.41)),
       piece("Bun", "Sphere", toon("#6a3a1a", "#2a1408", 0.8), (0, 0.22, 0.04), (0.15, 0.15, 0.15))]
HEADBAND = [piece("Headband", "Torus", toon("#2f6fe0", "#0a2050", 0.8), (0, 0.08, 0.0), (0.42, 0.3, 0.42), (-8, 0, 0))]
LIPS = [piece("UpperLip", "Sphere", toon("#ff1744", "#5a0010", 0.6), on_face(0, -0.055, 0.01), (0.11, 0.045, 0.06)),
        piece("LowerLip", "Sphere", toon("#ff1744", "#5a0010", 0.6), on_face(0, -0.095, 0.008), (0.12, 0.05, 0.06)),
        piece("BowL", "Cone", toon("#ff1744", "#5a0010", 0.6), (-0.07, HEAD_RADIUS + 0.02, 0.0), (0.08, 0.12, 0.08), (0, 0, 90)),
        piece("BowR", "Cone", toon("#ff1744", "#5a0010", 0.6), (0.07, HEAD_RADIUS + 0.02, 0.0), (0.08, 0.12, 0.08), (0, 0, -90))]


def gloves():
    """Big boxing gloves on both hands, with a white cuff."""
    sets = {}
    for side, sign in (("Left", -1), ("Right", 1)):
        sets[HAND[side]] = {"children": [
            piece("Glove", "Sphere", toon("#ff2a2a", "#4a0000", 1.0), (0.07 * sign, 0, 0), (0.22, 0.2, 0.22), shadows=True),
            piece("Cuff", "Cylinder", toon("#ffffff", "#4a0000", 0.8), (-0.03 * sign, 0, 0), (0.14, 0.03, 0.14), (0, 0, 90))]}
    return sets

# ---------------------------------------------------------------- characters

UPPER = ["Ragdoll/Spine:Rigidbody", "Ragdoll/Chest:Rigidbody", "Ragdoll/Head:Rigidbody"]


def humanoid(name, tag, color, components, children=(), sets=None, comment="", features=(), mouth=True):
    node = {"template": "Characters/HumanoidRagdoll", "name": name, "tag": tag, "comment": comment,
            "components": components + [FACE_LOOK], "children": list(children) + [face(mouth, features)],
            "set": {"Animated/Body": {"SkinnedMeshRenderer": {"material": body_material(color)}}}}
    for part in ("Hips", "Spine", "Chest", "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm",
                 "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg",
                 "RightLowerLeg", "RightFoot"):
        node["set"]["Ragdoll/" + part] = {"tag": tag}
    for path, values in (sets or {}).items():
        node["set"].setdefault(path, {}).update(values)
    return node


def body_material(color):
    return toon(color, "#000000", 1.2) | {"_ShadeColor": "#c8c4dc", "_RimColor": "#ffffff40"}


def knock_out(animation="Idle", mover=False, delay=0.0, force=3.0):
    c = {"type": "FartDieBehavior", "_addForceRigidbody": "Ragdoll/Chest:Rigidbody", "addForceValue": force,
         "_animator": "Animated:Animator", "animationName": animation, "startAnimationDelayDuration": delay,
         "deadMaterial": toon("#8fa37a"), "meshes": ["Animated/Body:SkinnedMeshRenderer"],
         "_activeRagdoll": ".:ActiveRagdoll", "_parentTransform": ".", "objectToEnable": "KnockOut"}
    if mover:
        c["fartCPUMover"] = ".:FartCPUMover"
    return c


SICK = {"type": "ParticleGenerator", "particleSystem": "Effects/Sick", "isDisableOnStart": False,
        "particleParent": "Ragdoll/Head", "particleLocalPosition": v(0, 0.3, 0)}
KNOCKOUT = {"name": "KnockOut", "active": False, "position": v(0, 2.2, 0),
            "components": [sound(["knockout"], -4, manual=False)],
            "children": [{"template": "Effects/Confetti", "name": "Confetti", "set": playing_on_awake()}]}

CHARACTERS = {
    "Rival": humanoid(
        "Rival", "Rival", "#7d6bd9",
        [{"type": "FartCPUMover", "_upperRigidbodies": UPPER, "fartParticle": "Ragdoll/Spine/FartCloud:ParticleSystem",
          "_fartDieBehavior": ".:FartDieBehavior", "normalSoundPlayer": "FartSound:SoundPlayer",
          "animator": "Animated:Animator", "startDelayDuration": 1.5},
         knock_out(mover=True), SICK],
        [{"name": "FartSound", "components": [sound(["fart_short", "fart_squeak", "fart_wet"], -8)]}, KNOCKOUT],
        {"Ragdoll/Spine": {"children": [{"template": "Effects/RivalFart", "name": "FartCloud",
                                         "position": v(0, -0.2, -0.05)}]},
         # Pinned in its pose where it stands, the skeleton carried with the
         # body; its first push lets go of the pin so the farts can lift it.
         ".": {"ActiveRagdoll": {"followRoot": "Animated"}}},
        "A rival farter: flies at the player; knocked out by the player's fart.", features=SPIKES),
    "Bystander": humanoid(
        "Bystander", "Mob", "#f2a65a",
        [{"type": "NPCDieBehavior", "_meshRenderer": "Animated/Body:SkinnedMeshRenderer",
          "_animator": "Animated:Animator", "animationName": "PanicRun", "_activeRagdoll": ".:ActiveRagdoll"}],
        comment="A bystander that hazards, sharks and kissers knock out.", features=BUN),
    "Boxer": humanoid(
        "Boxer", "Enemy", "#d9534f",
        [knock_out("Idle"), {"type": "EnemyAttack", "weaponCollider": "Ragdoll/RightHand/Fist:SphereCollider"},
         {"type": "BoxCollider", "isTrigger": True, "center": v(0, 1.2, 0.6), "size": v(1.6, 2.4, 2.4)}, SICK],
        [KNOCKOUT],
        {"Ragdoll/RightHand": {"children": [
            {"name": "Fist", "components": [
                {"type": "SphereCollider", "isTrigger": True, "radius": 0.18},
                {"type": "BlowOffPlayer", "collisionType": 1, "blowForce": 35, "playerDeadColor": "#6a4a8aff",
                 "hitParticle": "Ragdoll/RightHand/Fist/Hit:ParticleSystem"}],
             "children": [{"template": "Effects/Hit", "name": "Hit"}]}]}} | gloves(),
        "A boxer that punches whoever steps into its reach; its fist knocks out.", features=HEADBAND),
    "Kisser": humanoid(
        "Kisser", "Enemy", "#ff7fbf",
        [knock_out("PanicRun"), {"type": "RunAndKissPlayer", "runSpeed": 2.5, "isWaitPlayer": True,
                                 "startRunDistance": 9}, SICK],
        [KNOCKOUT],
        {p: {"components": [{"type": "ContactRelay", "target": "/."}]}
         for p in ("Ragdoll/Head", "Ragdoll/Chest", "Ragdoll/Spine", "Ragdoll/LeftHand", "Ragdoll/RightHand")},
        "Runs at the player once it comes near and kisses it out: the level is lost.", features=LIPS, mouth=False),
    "Runner": humanoid(
        "Runner", "Mob", "#5bc0de",
        [knock_out("PanicRun"), {"type": "RunToTarget", "runSpeed": 1.5, "keepDistance": 2.5,
                                 "_fartDieBehavior": ".:FartDieBehavior", "isWaitPlayer": True}, SICK],
        [KNOCKOUT],
        comment="Runs after the player and keeps its distance; knocked out by the player's fart.", features=CAP),
}


# ---------------------------------------------------------------- hostile looks

SHARK_SKIN, SHARK_LINE = "#5f87a8", "#1a2a3a"


def shark_part(name, kind, color, position, scale, rotation=None, line=SHARK_LINE, width=1.2):
    node = {"name": name, "position": v(*position), "scale": v(*scale), "components": [mesh(kind, color, line, width)]}
    if rotation:
        node["rotation"] = v(*rotation)
    return node


# The shark swims with +z ahead and shows the camera its side: a fin on top,
# a forked tail, eyes on both flanks and a mouth full of teeth.
SHARK_LOOK = [
    shark_part("Hull", "Sphere", SHARK_SKIN, (0, 0, 0), (0.95, 0.85, 2.6)),
    shark_part("Belly", "Sphere", "#eef4f8", (0, -0.2, 0.1), (0.8, 0.55, 2.2), width=0),
    shark_part("Fin", "Cone", SHARK_SKIN, (0, 0.6, -0.15), (0.14, 0.8, 0.6), (-25, 0, 0)),
    shark_part("TailTop", "Cone", SHARK_SKIN, (0, 0.35, -1.4), (0.12, 0.8, 0.4), (-50, 0, 0)),
    shark_part("TailBottom", "Cone", SHARK_SKIN, (0, -0.25, -1.35), (0.12, 0.55, 0.35), (-130, 0, 0)),
    shark_part("FinLeft", "Cone", SHARK_SKIN, (-0.45, -0.3, 0.35), (0.1, 0.5, 0.32), (-60, 0, -50)),
    shark_part("FinRight", "Cone", SHARK_SKIN, (0.45, -0.3, 0.35), (0.1, 0.5, 0.32), (-60, 0, 50)),
    shark_part("Mouth", "Sphere", "#6a1020", (0, -0.2, 0.98), (0.52, 0.18, 0.36), width=0.6),
] + [piece("Eye" + side, "Sphere", flat("#ffffff"), (x * 0.36, 0.2, 0.72), (0.18, 0.18, 0.18)) for side, x in (("L", -1), ("R", 1))] \
  + [piece("Pupil" + side, "Sphere", flat("#101018"), (x * 0.43, 0.2, 0.77), (0.1, 0.11, 0.1)) for side, x in (("L", -1), ("R", 1))] \
  + [piece("Tooth%d" % k, "Cone", toon("#ffffff", "#6a1020", 0.5),
           (x, -0.1, 1.02 + 0.1 * (1 - (x / 0.2) ** 2)), (0.08, 0.11, 0.08), (180, 0, 0))
     for k, x in enumerate((-0.2, -0.1, 0.0, 0.1, 0.2))]
SHARK_JAW = [piece("LowerTooth%d" % k, "Cone", toon("#ffffff", "#6a1020", 0.5), (x, -0.3, 0.0), (0.07, 0.09, 0.07))
             for k, x in enumerate((-0.15, -0.05, 0.05, 0.15))]

PORCELAIN_LINE = "#6a7a8a"
# The toilet seen from the front: a pedestal, a round basin with water in it,
# a seat ring, and the tank behind (its lid opens on the Lid hinge).
TOILET_LOOK = [
    {"name": "Pedestal", "position": v(0, 0.22, 0.05), "scale": v(0.55, 0.22, 0.5),
     "components": [mesh("Cylinder", "#ffffff", PORCELAIN_LINE)]},
    {"name": "Basin", "position": v(0, 0.58, 0), "rotation": v(180, 0, 0), "scale": v(1.15, 0.95, 1.05),
     "components": [mesh("Hemisphere", "#ffffff", PORCELAIN_LINE)]},
    piece("Water", "Cylinder", flat("#7fd4ff"), (0, 0.8, 0), (0.85, 0.01, 0.75)),
    {"name": "Seat", "position": v(0, 0.84, 0), "scale": v(1.15, 0.4, 1.05),
     "components": [mesh("Torus", "#fafafa", PORCELAIN_LINE)]},
    {"name": "TankLid", "position": v(0, 1.64, 0.55), "scale": v(1.08, 0.1, 0.42),
     "components": [mesh("RoundedBox", "#ffffff", PORCELAIN_LINE)]},
    {"name": "Flush", "position": v(0.28, 1.7, 0.55), "scale": v(0.14, 0.03, 0.14),
     "components": [mesh("Cylinder", "#c0c8d0", "#404850")]},
]

# ---------------------------------------------------------------- props

OBJECTS = {
    "PullZone": {"name": "PullZone", "comment": "Pulls the player's chest toward its target while the player is inside.",
                 "components": [{"type": "BoxCollider", "isTrigger": True, "size": v(3, 3, 3)},
                                {"type": "PullPlayerToTarget", "target": "Target", "pullForce": 600}],
                 "children": [{"name": "Target", "position": v(0, -0.5, 0)}]},
    "Shark": {"name": "Shark", "comment": "Swims the closed path of Path's points and bites into its mouth zone.",
              "children": [
                  {"name": "Path", "children": [{"name": "P1", "position": v(6, 0, 0)},
                                                {"name": "P2", "position": v(6, 3, 0)},
                                                {"name": "P3", "position": v(0, 3, 0)}]},
                  {"name": "Body", "components": [
                      {"type": "SphereCollider", "isTrigger": True, "radius": 0.8, "center": v(0, 0, 0.9)},
                      {"type": "Shark", "pathParent": "Path", "sharkTransform": "Body", "sharkJawTransform": "Body/Jaw",
                       "loopDurasion": 6, "startDelay": 0.5, "biteParticle": "Body/Bite:ParticleSystem"}],
                   "children": SHARK_LOOK + [
                       {"name": "Jaw", "position": v(0, 0, 1.1), "children": SHARK_JAW},
                       {"template": "Effects/Bite", "name": "Bite", "position": v(0, 0, 1.1)}]}]},
    "ToiletGoal": {"name": "ToiletGoal", "comment": "The usual goal: its lid opens once its guards are down and it takes the player in.",
                   "components": [
                       {"type": "BoxCollider", "isTrigger": True, "center": v(0, 0.9, 0), "size": v(0.9, 0.6, 0.9)},
                       {"type": "ToiletGoal", "lidTransform": "Lid", "closeLidX": 0, "openLidX": -105, "openSpeed": 3,
                        "lightParticle": "Light:ParticleSystem", "playerEnterParticle": "Enter:ParticleSystem",
                        "pullPlayerToTarget": "PullZone:PullPlayerToTarget", "playerDetectCollider": "Detect:SphereCollider",
                        "pullUpColliderTransform": "Rim"}],
                   "children": [
                       {"name": "Bowl", "position": v(0, 0.4, 0), "scale": v(1.1, 0.8, 1.1),
                        "components": [{"type": "BoxCollider", "size": v(1, 0.6, 1), "center": v(0, -0.2, 0)}]},
                       {"name": "Tank", "position": v(0, 1.1, 0.55), "scale": v(1.0, 1.0, 0.35),
                        "components": [{"type": "BoxCollider"}, mesh("RoundedBox", "#ffffff", PORCELAIN_LINE)]},
                       {"name": "Rim", "position": v(0, 0.82, 0)},
                       {"name": "Lid", "position": v(0, 0.86, 0.55),
                        "children": [{"name": "Cover", "position": v(0, 0.01, -0.55), "scale": v(1.12, 0.12, 1.02),
                                      "components": [mesh("Hemisphere", "#9ad0ff", "#35607a")]}]},
                       {"name": "Look", "comment": "The porcelain: pedestal, basin, water and seat.", "children": TOILET_LOOK},
                       {"name": "Detect", "position": v(0, 0.6, 0),
                        "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 0.2}]},
                       {"template": "Effects/Light", "name": "Light", "position": v(0, 0.9, 0)},
                       {"template": "Effects/Confetti", "name": "Enter", "position": v(0, 1.2, 0)},
                       {"template": "LevelObjects/PullZone", "name": "PullZone", "active": False, "position": v(0, 2.0, 0),
                        "set": {".": {"BoxCollider": {"size": v(4, 4, 3)}, "PullPlayerToTarget": {"pullForce": 900}},
                                "Target": {"position": v(0, -1.2, 0)}}}]},
    "Toilet": {"name": "Toilet", "comment": "A toilet cubicle: any ragdoll body touching it swings its door shut.",
               "components": [{"type": "BoxCollider", "center": v(0, 0.1, 0), "size": v(2, 0.2, 2)},
                              {"type": "Toilet", "doorTransform": "Hinge", "doorCloseTime": 0.6,
                               "_particle": "Confetti:ParticleSystem"}],
               "children": [
                   {"name": "Floor", "position": v(0, 0.1, 0), "scale": v(2, 0.2, 2), "components": [mesh("Cube", "#c9d6df", "#55606a")]},
                   {"name": "Back", "position": v(0, 1.4, 1), "scale": v(2, 2.6, 0.1),
                    "components": [{"type": "BoxCollider"}, mesh("Cube", "#a8d8ea", "#3a6a7a")]},
                   {"name": "Side", "position": v(1, 1.4, 0), "scale": v(0.1, 2.6, 2),
                    "components": [{"type": "BoxCollider"}, mesh("Cube", "#a8d8ea", "#3a6a7a")]},
                   {"name": "Hinge", "position": v(-1, 0.2, 1), "rotation": v(0, -90, 0),
                    "children": [{"name": "Door", "position": v(0, 1.2, -1), "scale": v(0.1, 2.4, 2),
                                  "components": [mesh("Cube", "#ffb347", "#7a4a10")]},
                                 {"name": "Knob", "position": v(-0.09, 1.15, -1.7), "scale": v(0.14, 0.14, 0.14),
                                  "components": [mesh("Sphere", "#ffd23f", "#7a5a00")]},
                                 {"name": "Sign", "position": v(-0.08, 1.9, -1), "rotation": v(0, 90, 0), "scale": v(0.35, 0.35, 0.35),
                                  "components": [mesh("Star", "#ff5fa2", "#7a1040")]}]},
                   {"template": "Effects/Confetti", "name": "Confetti", "position": v(0, 2.6, 0)}]},
    "BlowAwayProp": {"name": "BlowAwayProp", "tag": "BlowAwayMob", "comment": "A crate that a fart blows away.",
                     "components": [{"type": "Rigidbody", "mass": 1, "isKinematic": True},
                                    {"type": "BoxCollider", "size": v(0.8, 0.8, 0.8)},
                                    mesh("RoundedBox", "#c68642", "#5a3a1a"),
                                    {"type": "BlowOffObject", "addForce": 4, "blowOffEffect": "Poof:ParticleSystem"}],
                     "children": [{"template": "Effects/Hit", "name": "Poof", "active": False}]},
    "Torch": {"name": "Torch", "comment": "A torch whose flame flares toward its target when fanned.",
              "components": [{"type": "BoxCollider", "center": v(0, 0.6, 0), "size": v(0.3, 1.2, 0.3)},
                             {"type": "Torch", "fire": "Flame:ParticleSystem", "fireTargetTransform": "Target",
                              "ScaleAmount": v(1.6, 1.6, 3), "ScaleTime": 0.2, "FireTime": 0.8}],
              "children": [
                  {"name": "Stick", "position": v(0, 0.6, 0), "scale": v(0.15, 1.2, 0.15),
                   "components": [mesh("Cylinder", "#7a4a20", "#3a2010")]},
                  {"name": "Flame", "position": v(0, 1.3, 0), "rotation": v(-90, 0, 0), "components": [
                      {"type": "CandleFire"},
                      emitter(duration=1, looping=True, startLifetime=span(0.3, 0.5), startSpeed=span(1, 2),
                              startSize=span(0.2, 0.35), startColor=colors("#ff6a00", "#ffd000"), simulationSpace=0,
                              playOnAwake=True, maxParticles=60, emission={"rateOverTime": 50},
                              shape={"shapeType": 0, "radius": 0.05, "angle": 15}, colorOverLifetime=FADE,
                              renderer={"blend": 1})]},
                  {"name": "Target", "position": v(2, 1.3, 0)}]},
    "Hazard": {"name": "Hazard", "comment": "Spikes that knock out whoever touches them.",
               "components": [{"type": "BoxCollider", "size": v(1.6, 0.5, 1.6)},
                              {"type": "BlowOffPlayer", "blowForce": 30, "playerDeadColor": "#505050ff",
                               "hitParticle": "Hit:ParticleSystem", "collisionType": 0}],
               "children": [
                   {"name": "Base", "scale": v(1.6, 0.3, 1.6), "position": v(0, -0.1, 0),
                    "components": [mesh("Cube", "#5a5a66", "#20202a")]},
                   {"name": "Spike1", "position": v(-0.4, 0.3, 0), "scale": v(0.36, 0.7, 0.36),
                    "components": [mesh("Cone", "#c0c0d0", "#30303a")]},
                   {"name": "Spike2", "position": v(0.4, 0.3, 0), "scale": v(0.36, 0.7, 0.36),
                    "components": [mesh("Cone", "#c0c0d0", "#30303a")]},
                   {"name": "Spike3", "position": v(0, 0.25, -0.45), "scale": v(0.3, 0.6, 0.3),
                    "components": [mesh("Cone", "#c0c0d0", "#30303a")]},
                   {"name": "Spike4", "position": v(0, 0.25, 0.45), "scale": v(0.3, 0.6, 0.3),
                    "components": [mesh("Cone", "#c0c0d0", "#30303a")]},
                   {"template": "Effects/Hit", "name": "Hit"}]},
    "HazardEmitter": {"name": "HazardEmitter", "comment": "A nozzle whose jet knocks out whoever it hits.",
                      "components": [mesh("Cylinder", "#444455", "#101018")],
                      "children": [{"template": "Effects/Spray", "name": "Spray", "position": v(0, 0.6, 0),
                                    "rotation": v(-90, 0, 0)}]},
    "Reflector": {"name": "Reflector", "comment": "A bouncy pad that throws the player back the way it came.",
                  "components": [{"type": "BoxCollider"}, mesh("Cube", "#ff5fa2", "#7a1040"),
                                 {"type": "ObjectReflector", "reflectForce": 3, "reflectDuration": 0.25,
                                  "collisionTargetTag": "Player"}],
                  "scale": v(3, 0.4, 2)},
    "FeverHamburger": {"name": "Hamburger", "comment": "A fever item: the player's item sensor picks it up.",
                       "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 0.7},
                                      {"type": "FeverTimeItem", "itemTransform": "Burger", "sparkleEffect": "Sparkle:ParticleSystem",
                                       "getEffect": "Get:ParticleSystem", "_collider": ".:SphereCollider",
                                       "getHamburgerParameters": [{"version": 8, "moveSpeed": 10, "getHamburgerSCaleDuration": 0.2}]},
                                      sound(["pickup"], -4)],
                       "children": [
                           {"name": "Burger", "children": [
                               {"name": "BunTop", "position": v(0, 0.2, 0), "scale": v(0.82, 0.5, 0.82),
                                "components": [mesh("Hemisphere", "#e0a040", "#6a4010")]},
                               {"name": "Cheese", "position": v(0, 0.1, 0), "rotation": v(0, 45, 0), "scale": v(0.78, 0.03, 0.78),
                                "components": [mesh("Cube", "#ffd23f", "#7a5a00")]},
                               {"name": "Patty", "scale": v(0.85, 0.14, 0.85), "components": [mesh("Cylinder", "#6a3a1a", "#301808")]},
                               {"name": "Lettuce", "position": v(0, 0.07, 0), "scale": v(0.9, 0.04, 0.9),
                                "components": [mesh("Cylinder", "#6ac040", "#2a5010")]},
                               {"name": "BunBottom", "position": v(0, -0.12, 0), "scale": v(0.8, 0.14, 0.8),
                                "components": [mesh("Cylinder", "#e0a040", "#6a4010")]}]},
                           {"template": "Effects/Sparkle", "name": "Sparkle"},
                           {"template": "Effects/Confetti", "name": "Get"}]},
    "GloveBox": {"name": "GloveBox", "comment": "Punches a boxing glove out along +x at an interval; the glove knocks out.",
                 "components": [{"type": "GlobeBox", "globeCollider": "Glove:SphereCollider", "shootPoint": "Shoot",
                                 "waitPoint": "Wait", "backPoint": "Back", "shootDuration": 0.15,
                                 "beforeShootWaitDuration": 0.3, "punchInterval": 2, "startDelayDuration": 0.5,
                                 "leftLidTransform": "LeftLid", "rightLidTransform": "RightLid", "closeLidDuration": 0.2}],
                 "children": [
                     {"name": "Box", "scale": v(1.2, 1.2, 1.2), "components": [{"type": "BoxCollider"}, mesh("Cube", "#8e44ad", "#3a1050")]},
                     {"name": "LeftLid", "position": v(0.62, 0.6, 0), "children": [
                         {"name": "Plate", "position": v(0, -0.3, 0), "scale": v(0.05, 0.6, 1.2), "components": [mesh("Cube", "#b07ad9", "#3a1050")]}]},
                     {"name": "RightLid", "position": v(0.62, -0.6, 0), "children": [
                         {"name": "Plate", "position": v(0, 0.3, 0), "scale": v(0.05, 0.6, 1.2), "components": [mesh("Cube", "#b07ad9", "#3a1050")]}]},
                     {"name": "Back", "position": v(0.2, 0, 0)},
                     {"name": "Wait", "position": v(-0.1, 0, 0)},
                     {"name": "Shoot", "position": v(2.6, 0, 0)},
                     {"name": "Glove", "position": v(0.2, 0, 0), "components": [
                         {"type": "SphereCollider", "isTrigger": True, "radius": 0.45},
                         {"type": "BlowOffPlayer", "collisionType": 1, "blowForce": 40, "fixedBlowDirection": v(1, 0.3, 0),
                          "playerDeadColor": "#4a4a7aff", "hitParticle": "Glove/Hit:ParticleSystem"}],
                      "children": [{"name": "Mitt", "scale": v(0.8, 0.7, 0.7), "components": [mesh("Sphere", "#e74c3c", "#601010")]},
                                   {"name": "Cuff", "position": v(-0.38, 0, 0), "rotation": v(0, 0, 90), "scale": v(0.5, 0.06, 0.5),
                                    "components": [mesh("Cylinder", "#ffffff", "#601010")]},
                                   {"template": "Effects/Hit", "name": "Hit"}]}]},
    "IntervalNozzle": {"name": "IntervalNozzle", "comment": "Silent, a warning puff, then its jet fires; the jet knocks out.",
                       "components": [{"type": "ShootParticleWithInterval", "preShootParticle": "Warning:ParticleSystem",
                                       "startDelay": 0.5, "shootDuration": 1.5, "waitingShootDuration": 1.5,
                                       "preShootDuration": 0.6}],
                       "children": [
                           {"name": "Pipe", "scale": v(0.5, 0.5, 0.5), "components": [mesh("Cylinder", "#777788", "#202028")]},
                           {"name": "Warning", "active": False, "position": v(0, 0.4, 0), "components": [
                               emitter(duration=1, looping=True, startLifetime=0.5, startSpeed=1, startSize=span(0.2, 0.3),
                                       startColor=colors("#dddddd", "#ffffff"), simulationSpace=1, playOnAwake=True,
                                       maxParticles=30, emission={"rateOverTime": 20}, shape={"shapeType": 1, "radius": 0.1},
                                       colorOverLifetime=FADE)]},
                           {"template": "Effects/Spray", "name": "Jet", "position": v(0, 0.3, 0), "rotation": v(-90, 0, 0)}]},
    "Cannon": {"name": "Cannon", "comment": "Drops a ball at its muzzle at start and every second; the balls roll along +x.",
               "components": [{"type": "Cannon", "cannonBall": "Ball:Rigidbody", "firePoint": "Muzzle", "fireInterval": 1}],
               "children": [
                   {"name": "Barrel", "rotation": v(0, 0, 90), "scale": v(0.7, 0.6, 0.7),
                    "components": [mesh("Cylinder", "#333333", "#000000")]},
                   {"name": "Muzzle", "position": v(0.9, 0, 0)},
                   {"name": "Ball", "active": False, "components": [
                       {"type": "Rigidbody", "mass": 3, "useGravity": False},
                       {"type": "SphereCollider", "radius": 0.3},
                       {"type": "SimpleMoveRigidObject", "moveDirection": v(1, 0, 0), "moveSpeed": 3, "rigidbody": "Ball:Rigidbody"},
                       {"type": "BlowOffPlayer", "blowForce": 25, "playerDeadColor": "#303030ff", "isDisableWhenHit": True,
                        "targetTags": ["Player", "Mob"]},
                       mesh("Sphere", "#222222", "#000000"), sound(["fart_deep"], -10, manual=False)],
                    "scale": v(0.6, 0.6, 0.6)}]},
    "RubberCup": {"name": "RubberCup", "comment": "A suction cup for the player's head: sticks to walls while the finger is held. Place it under the player's head body, whose body its collider joins.",
                  "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "RubberCup", "tolerateDistance": 0.1}],
                  "children": [{"name": "Mesh", "scale": v(0.22, 0.1, 0.22), "components": [mesh("Sphere", "#ff4040", "#600000")]}]},
    "ChainLink": {"name": "ChainLink", "comment": "One link of a hanging chain, 0.5 long.",
                  "components": [{"type": "Rigidbody", "mass": 0.5, "angularDrag": 0.5},
                                 {"type": "CapsuleCollider", "radius": 0.08, "height": 0.5},
                                 {"type": "ConfigurableJoint"}],
                  "children": [{"name": "Mesh", "scale": v(0.16, 0.25, 0.16),
                                "components": [mesh("Capsule", "#b0b0b8", "#303038")]}]},
}


def chain(links=6, spacing=0.5):
    """A hanging chain, its first link the anchor; every link hangs from the one above."""
    children = []
    for i in range(links):
        node = {"template": "LevelObjects/ChainLink", "name": "Link%d" % i, "position": v(0, -spacing * i, 0)}
        joint = {"anchor": v(0, spacing / 2, 0), "xMotion": 0, "yMotion": 0, "zMotion": 0}
        if i == 0:
            node["set"] = {".": {"Rigidbody": {"isKinematic": True, "useGravity": False}}}
        else:
            joint["connectedBody"] = "/Link%d:Rigidbody" % (i - 1)
            node["set"] = {".": {"ConfigurableJoint": joint}}
        children.append(node)
    return {"name": "Chain", "comment": "A hanging chain of jointed links (the shape ChainMaker assembles).",
            "components": [{"type": "ChainMaker", "chainPrefab": "LevelObjects/ChainLink", "chainCount": links}],
            "children": children}


OBJECTS["Chain"] = chain()


def write(folder, name, data):
    path = os.path.join(ASSETS, folder, name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---------------------------------------------------------------- the shared body and the player

ARM = "Animated/Hips/Spine/Chest/%sUpperArm"
LEG = "Animated/Hips/%sUpperLeg"


def body_part(mesh, bone, position, scale, rotation=None):
    part = {"mesh": mesh, "bone": bone, "position": v(*position), "scale": v(*scale)}
    if rotation:
        part["rotation"] = v(*rotation)
    return part


def body_parts():
    """A soft, round body: a big head, a bean of a torso, mitten hands and round shoes."""
    # The head is part 3: the face follows its width (FACE_LOOK's headPart).
    parts = [body_part("RoundedBox", "Animated/Hips", (0, -0.01, 0), (0.32, 0.22, 0.22)),
             body_part("RoundedBox", "Animated/Hips/Spine", (0, 0.1, 0), (0.3, 0.22, 0.2)),
             body_part("RoundedBox", CHEST, (0, 0.12, 0), (0.36, 0.28, 0.22)),
             body_part("Sphere", HEAD, (0, 0.16, 0), (2 * HEAD_RADIUS,) * 3)]
    for side, sign in (("Left", -1), ("Right", 1)):
        arm = ARM % side
        parts += [body_part("Capsule", arm, (0.135 * sign, 0, 0), (0.1, 0.135, 0.1), (0, 0, 90)),
                  body_part("Capsule", arm + "/%sLowerArm" % side, (0.125 * sign, 0, 0), (0.09, 0.125, 0.09), (0, 0, 90)),
                  body_part("Sphere", arm + "/%sLowerArm/%sHand" % (side, side), (0.05 * sign, 0, 0), (0.13, 0.12, 0.12))]
    for side in ("Left", "Right"):
        leg = LEG % side
        parts += [body_part("Capsule", leg, (0, -0.21, 0), (0.15, 0.21, 0.15)),
                  body_part("Capsule", leg + "/%sLowerLeg" % side, (0, -0.21, 0), (0.12, 0.21, 0.12)),
                  body_part("RoundedBox", leg + "/%sLowerLeg/%sFoot" % (side, side), (0, -0.035, -0.04), (0.15, 0.1, 0.24))]
    return parts


def find(node, path):
    for name in path.split("/"):
        node = next(c for c in node.get("children", []) if c.get("name") == name)
    return node


def update_json(folder, name, change):
    path = os.path.join(ASSETS, folder, name + ".json")
    with open(path) as f:
        data = json.load(f)
    change(data)
    write(folder, name, data)


def shared_body(ragdoll):
    body = next(c for c in find(ragdoll, "Animated/Body")["components"] if c["type"] == "SkinnedMeshRenderer")
    body["parts"] = body_parts()
    body["material"] = body_material("#ffcc55")
    head = find(ragdoll, HEAD)
    # The head's middle, which the face is turned about.
    head["children"] = [c for c in head.get("children", []) if c.get("name") != "Centre"] + [
        {"name": "Centre", "position": v(0, 0.16, 0)}]


def player_look(player):
    player["components"] = [c for c in player["components"] if c["type"] != "CharacterFace"] + [FACE_LOOK]
    player["children"] = [c for c in player.get("children", []) if c.get("name") != "Face"] + [face(True, TUFT)]
    material = body_material("#ffcc55") | {"_OutlineRainbow": 1}
    player["set"].setdefault("Animated/Body", {})["SkinnedMeshRenderer"] = {"material": material}


def player_fart(cloud):
    ps = next(c for c in cloud["components"] if c["type"] == "ParticleSystem")
    ps["main"]["startColor"] = colors("#9be05a", "#6fc23a")
    ps["sizeOverLifetime"] = bigger_puffs(0.6, 1.8)
    ps["collision"]["radiusScale"] = 1 / PUFF_GROWTH
    ps["colorOverLifetime"] = {"enabled": True, "startColor": "#ffffffd8", "endColor": "#ffffff00"}
    ps["renderer"] = {"sprite": 1}


def player_dust(player):
    player["children"] = [c for c in player["children"] if c.get("name") != "Dust"] + [
        {"name": "Dust", "components": [own_seed(DUST, 7)]}]
    player["components"] = [c for c in player["components"] if c["type"] != "LandingDust"] + [
        {"type": "LandingDust", "dust": "Dust:ParticleSystem"}]


write("Effects", "Confetti", confetti())
update_json("PlayerComponents/Farts", "15", player_fart)
update_json("Characters", "Player", player_dust)
update_json("Characters", "HumanoidRagdoll", shared_body)
update_json("Characters", "Player", player_look)

for name, data in EFFECTS.items():
    write("Effects", name, data)
for name, data in CHARACTERS.items():
    write("LevelObjects", name, data)
for name, data in OBJECTS.items():
    write("LevelObjects", name, data)
print("wrote", len(EFFECTS), "effects and", len(CHARACTERS) + len(OBJECTS), "level objects")
