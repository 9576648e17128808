#!/usr/bin/env python3
"""Writes the humanoid character templates (assets/Characters/*.json).

The body is authored here once, as a table of parts, because the physical
ragdoll, the animated skeleton it follows, the muscles joining the two and
the visible parts all repeat the same layout. Run it after changing the table:
    python3 tools/make_characters.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "Characters")

# name, parent, shape, size, centre (relative to the character's feet, T-pose,
# facing +z, left arm toward -x), mass, joint, anchor (in the part's frame),
# limits (low x, high x, y, z), visible mesh and its scale.
PARTS = [
    ("Hips", None, "box", (0.32, 0.22, 0.22), (0, 1.00, 0), 3.0, None, None, None, "Sphere", (0.36, 0.30, 0.28)),
    ("Spine", "Hips", "box", (0.30, 0.20, 0.20), (0, 1.21, 0), 2.5, "cone", (0, -0.105, 0), (-20, 20, 15, 10), "Sphere", (0.34, 0.28, 0.26)),
    ("Chest", "Spine", "box", (0.36, 0.26, 0.22), (0, 1.445, 0), 3.0, "cone", (0, -0.13, 0), (-20, 20, 15, 10), "Sphere", (0.42, 0.34, 0.30)),
    ("Head", "Chest", "sphere", (0.15, 0, 0), (0, 1.74, 0), 1.5, "cone", (0, -0.16, 0), (-40, 25, 25, 25), "Sphere", (0.34, 0.34, 0.34)),
    ("LeftUpperArm", "Chest", "capsule_x", (0.055, 0.30, 0), (-0.34, 1.50, 0), 1.0, "cone", (0.15, 0, 0), (-70, 70, 85, 85), "Capsule", (0.12, 0.17, 0.12)),
    ("LeftLowerArm", "LeftUpperArm", "capsule_x", (0.05, 0.28, 0), (-0.63, 1.50, 0), 0.8, "hinge_y", (0.14, 0, 0), (-120, 0, 0, 0), "Capsule", (0.11, 0.16, 0.11)),
    ("LeftHand", "LeftLowerArm", "box", (0.12, 0.08, 0.05), (-0.83, 1.50, 0), 0.3, "cone", (0.06, 0, 0), (-30, 30, 20, 20), "Sphere", (0.13, 0.11, 0.11)),
    ("RightUpperArm", "Chest", "capsule_x", (0.055, 0.30, 0), (0.34, 1.50, 0), 1.0, "cone", (-0.15, 0, 0), (-70, 70, 85, 85), "Capsule", (0.12, 0.17, 0.12)),
    ("RightLowerArm", "RightUpperArm", "capsule_x", (0.05, 0.28, 0), (0.63, 1.50, 0), 0.8, "hinge_y", (-0.14, 0, 0), (0, 120, 0, 0), "Capsule", (0.11, 0.16, 0.11)),
    ("RightHand", "RightLowerArm", "box", (0.12, 0.08, 0.05), (0.83, 1.50, 0), 0.3, "cone", (-0.06, 0, 0), (-30, 30, 20, 20), "Sphere", (0.13, 0.11, 0.11)),
    ("LeftUpperLeg", "Hips", "capsule_y", (0.075, 0.45, 0), (-0.11, 0.68, 0), 2.0, "cone", (0, 0.225, 0), (-20, 70, 30, 30), "Capsule", (0.17, 0.25, 0.17)),
    ("LeftLowerLeg", "LeftUpperLeg", "capsule_y", (0.065, 0.42, 0), (-0.11, 0.245, 0), 1.5, "hinge", (0, 0.21, 0), (-80, 0, 0, 0), "Capsule", (0.14, 0.23, 0.14)),
    ("LeftFoot", "LeftLowerLeg", "box", (0.11, 0.07, 0.22), (-0.11, 0.035, 0.05), 0.5, "cone", (0, 0.035, -0.05), (-30, 30, 10, 10), "Sphere", (0.14, 0.09, 0.26)),
    ("RightUpperLeg", "Hips", "capsule_y", (0.075, 0.45, 0), (0.11, 0.68, 0), 2.0, "cone", (0, 0.225, 0), (-20, 70, 30, 30), "Capsule", (0.17, 0.25, 0.17)),
    ("RightLowerLeg", "RightUpperLeg", "capsule_y", (0.065, 0.42, 0), (0.11, 0.245, 0), 1.5, "hinge", (0, 0.21, 0), (-80, 0, 0, 0), "Capsule", (0.14, 0.23, 0.14)),
    ("RightFoot", "RightLowerLeg", "box", (0.11, 0.07, 0.22), (0.11, 0.035, 0.05), 0.5, "cone", (0, 0.035, -0.05), (-30, 30, 10, 10), "Sphere", (0.14, 0.09, 0.26)),
]

def v(x, y, z):
    return {"x": round(x, 4), "y": round(y, 4), "z": round(z, 4)}

def tree(prefix):
    """Nested nodes of the parts, with local positions; `prefix` picks what each node carries."""
    nodes = {}
    roots = []
    for part in PARTS:
        name, parent, *_ = part
        center = part[4]
        parent_center = next(p[4] for p in PARTS if p[0] == parent) if parent else (0, 0, 0)
        node = {"name": name, "position": v(*(c - pc for c, pc in zip(center, parent_center)))}
        node.update(prefix(part))
        nodes[name] = node
        if parent:
            nodes[parent].setdefault("children", []).append(node)
        else:
            roots.append(node)
    return roots

def path_of(name):
    chain = [name]
    parent = next(p[1] for p in PARTS if p[0] == name)
    while parent:
        chain.append(parent)
        parent = next(p[1] for p in PARTS if p[0] == parent)
    return "/".join(reversed(chain))

def body_components(part, tag):
    name, parent, shape, size, _, mass, joint, anchor, limits, _, _ = part
    comps = []
    if shape == "box":
        comps.append({"type": "BoxCollider", "size": v(*size)})
    elif shape == "sphere":
        comps.append({"type": "SphereCollider", "radius": size[0]})
    else:
        comps.append({"type": "CapsuleCollider", "radius": size[0], "height": size[1], "direction": 0 if shape == "capsule_x" else 1})
    comps.append({"type": "Rigidbody", "mass": mass, "drag": 0.1, "angularDrag": 0.5, "maxAngularVelocity": 20})
    if joint:
        j = {"type": "ConfigurableJoint", "connectedBody": "Body/" + path_of(parent) + ":Rigidbody", "anchor": v(*anchor),
             "axis": v(1, 0, 0), "secondaryAxis": v(0, 1, 0), "xMotion": 0, "yMotion": 0, "zMotion": 0,
             "angularXMotion": 1, "lowAngularXLimit": {"limit": limits[0]}, "highAngularXLimit": {"limit": limits[1]}}
        if joint == "hinge_y":
            j["axis"] = v(0, 1, 0)
            j["secondaryAxis"] = v(1, 0, 0)
        if joint.startswith("hinge"):
            j["angularYMotion"] = 0
            j["angularZMotion"] = 0
        else:
            j["angularYMotion"] = 1
            j["angularZMotion"] = 1
            j["angularYLimit"] = {"limit": limits[2]}
            j["angularZLimit"] = {"limit": limits[3]}
        j["slerpDrive"] = {"positionSpring": 0, "positionDamper": 0}
        comps.append(j)
    return {"tag": tag, "layer": 8, "components": comps}

def character(name, tag, body_color, outline_color, extra_components, lands):
    def bone(part):
        return {}
    def body(part):
        node = body_components(part, tag)
        if part[0] in lands:
            node["components"].append({"type": "LandDetector"})
        return node
    parts = []
    for part in PARTS:
        mesh, scale = part[9], part[10]
        rot = v(0, 0, 90) if part[2] == "capsule_x" else v(0, 0, 0)
        parts.append({"mesh": mesh, "bone": "Body/" + path_of(part[0]), "scale": v(*scale), "rotation": rot})
    # Eyes on the head, so the face shows where it looks.
    for x in (-0.06, 0.06):
        parts.append({"mesh": "Sphere", "bone": "Body/" + path_of("Head"), "position": v(x, 0.03, 0.145), "scale": v(0.06, 0.07, 0.04)})
    muscles = [{"name": p[0], "rigidbody": "Body/" + path_of(p[0]) + ":Rigidbody",
                "joint": ("Body/" + path_of(p[0]) + ":ConfigurableJoint") if p[6] else None,
                "target": "Target/" + path_of(p[0])} for p in PARTS]
    root = {
        "name": name, "tag": tag,
        "components": extra_components + [
            {"type": "ActiveRagdoll", "muscles": muscles, "targetRoot": "Target", "pinWeight": 1, "muscleWeight": 1},
            {"type": "SkinnedMeshRenderer", "parts": parts,
             "material": {"shader": "Toon", "_Color": body_color, "_OutlineColor": outline_color, "_OutlineWidth": 1}}],
        "children": [
            {"name": "Target", "components": [
                {"type": "Animator", "controller": {"layers": [{"states": [{"name": "Default", "clip": "Idle"}]}]}}],
             "children": tree(lambda p: {})},
            {"name": "Body", "children": tree(body)},
        ]}
    return root

player_refs = {"type": "PlayerMain",
               "_upperRigidbodies": ["Body/" + path_of(n) + ":Rigidbody" for n in ("Spine", "Chest", "Head")],
               "spineRigidbody": "Body/" + path_of("Spine") + ":Rigidbody",
               "_activeRagdoll": ".:ActiveRagdoll", "animator": "Target:Animator",
               "_landDetectors": ["Body/" + path_of(n) + ":LandDetector" for n in ("LeftFoot", "RightFoot", "Hips")],
               "hands": ["Body/" + path_of(n) + ":Rigidbody" for n in ("LeftHand", "RightHand")],
               "feet": ["Body/" + path_of(n) + ":Rigidbody" for n in ("LeftFoot", "RightFoot")],
               "fartParticle": "Body/" + path_of("Spine") + "/FartCloud:ParticleSystem"}
player = character("Player", "Player", "#ffd2a6", "#000000", [player_refs, {"type": "PlayerSetUpper"}],
                   lands={"LeftFoot", "RightFoot", "Hips"})
# The authored fart cloud; the game swaps in the A/B variant at level set-up.
spine = player["children"][1]["children"][0]["children"][0]
spine.setdefault("children", []).append({"template": "PlayerComponents/Farts/15", "name": "FartCloud",
                                         "position": v(0, -0.2, -0.05)})
os.makedirs(OUT, exist_ok=True)
with open(os.path.join(OUT, "Player.json"), "w") as f:
    json.dump(player, f, indent=1)
    f.write("\n")
print("wrote", os.path.join(OUT, "Player.json"))
