#!/usr/bin/env python3
"""Writes the campaign, the levels a new player meets first: the levels
(assets/Levels/Campaign/*.json), the default table LevelTables/32c (hold and
drag, upgrade shop), the fallback table LevelTables/25 (the same game) and their coins and upgrade prices (OutGameStates/Campaign).

The curve: the first level teaches the gesture and each of the next few adds
one thing (a rival worth a coin, a wall to clear, the first spikes, the first
rival to beat), then one new idea every few levels, each shown alone first,
then combinations; the last third wants more fart force, speed or range than
a new character has. By hand a short hop carries further than it looks, so
the early goals are wide, low or backed by a wall, and no gap is a pit a
character can fall into and stick. Each level states its spawn, its goal and
what is in the way; the camera is framed from the points the player must see
at the start (the spawn and the goal, above the banner).

    python3 tools/make_campaign_levels.py            (write)
    python3 tools/make_campaign_levels.py --check    (fail if the files differ)
"""
from levelkit import GROUND, block, emit, framing, level, pad_on_block, place

def rival(name, x, y=0.0, delay=2.5):
    """A rival farter standing at (x, y); it waits `delay` seconds before it flies at the player."""
    return place("LevelObjects/Rival", name, (x, y + GROUND),
                 set={".": {"FartCPUMover": {"startDelayDuration": delay}}})


PULL_FORCE = 500
PULL_TARGET_Y = -0.5  # from the pull zone, 2 above the toilet's foot
CATCH_PULL_FORCE = 800


def toilet(name, x, y=0.0, guards=(), catch=None):
    """The usual goal, standing at (x, y); it opens once the named guards are down (under Gimics
    unless the name says its container, as "GameOver/Kisser" does). `catch` widens the open
    toilet's pull zone to (width, height) and pulls harder, for the first toilets a player meets."""
    # The pull draws the head to just above the rim, not level with it, so a
    # character beside the bowl is lifted over it instead of pinned to its side.
    zone = {"PullPlayerToTarget": {"pullForce": PULL_FORCE}}
    if catch:
        # A wider zone alone would leave a fast flyer too little time in it; the pull grows with it.
        zone = {"BoxCollider": {"size": {"x": catch[0], "y": catch[1], "z": 3}},
                "PullPlayerToTarget": {"pullForce": CATCH_PULL_FORCE}}
    node = place("LevelObjects/ToiletGoal", name, (x, y),
                 set={"PullZone": zone,
                      "PullZone/Target": {"position": {"x": 0, "y": PULL_TARGET_Y, "z": 0}}})
    if guards:
        paths = ["/%s:FartDieBehavior" % (g if "/" in g else "Gimics/" + g) for g in guards]
        node["set"]["."] = {"ToiletGoal": {"_fartDieBehaviors": paths}}
    return node


def cubicle(name, x, y=0.0):
    return place("LevelObjects/Toilet", name, (x, y))


def boxer(name, x, y=0.0, facing=-1):
    return place("LevelObjects/Boxer", name, (x, y + GROUND), rotation={"x": 0, "y": 90 * facing, "z": 0})


def kisser(name, x, y=0.0, reach=4.0, speed=2.5):
    return place("LevelObjects/Kisser", name, (x, y + GROUND),
                 set={".": {"RunAndKissPlayer": {"startRunDistance": reach, "runSpeed": speed}}})


def runner(name, x, y=0.0, speed=1.5):
    return place("LevelObjects/Runner", name, (x, y + GROUND), set={".": {"RunToTarget": {"runSpeed": speed}}})


def bystander(name, x, y=0.0, z=0.0):
    return place("LevelObjects/Bystander", name, (x, y + GROUND, z))


def shark(name, x, y, width=6.0, height=3.0, lap=6.0):
    """A shark swimming a triangle from (x, y): along +x by `width`, up by `height`, back."""
    return place("LevelObjects/Shark", name, (x, y),
                 set={"Path/P1": {"position": {"x": width, "y": 0, "z": 0}},
                      "Path/P2": {"position": {"x": width, "y": height, "z": 0}},
                      "Path/P3": {"position": {"x": 0, "y": height, "z": 0}},
                      "Body": {"Shark": {"loopDurasion": lap}}})


def spikes(name, x, y=0.0, width=1.0):
    """A spike bed standing on (x, y); `width` narrows or widens it from its 1.6 m."""
    node = place("LevelObjects/Hazard", name, (x, y + 0.25))
    if width != 1.0:
        node["scale"] = {"x": width, "y": 1, "z": 1}
    return node


def glove_box(name, x, y, facing=1, interval=2.0, delay=0.5):
    """Punches along +x (facing 1) or -x (facing -1) from (x, y)."""
    node = place("LevelObjects/GloveBox", name, (x, y),
                 set={".": {"GlobeBox": {"punchInterval": interval, "startDelayDuration": delay}}})
    if facing < 0:
        node["rotation"] = {"x": 0, "y": 180, "z": 0}
    return node


def nozzle(name, x, y, down=True, delay=0.5):
    """A jet that fires in cycles, from the ceiling downward or from the floor upward."""
    node = place("LevelObjects/IntervalNozzle", name, (x, y),
                 set={".": {"ShootParticleWithInterval": {"startDelay": delay}}})
    if down:
        node["rotation"] = {"x": 180, "y": 0, "z": 0}
    return node


def jet(name, x, y, angle=0):
    """A jet that never stops; angle 0 fires up, 90 to -x, -90 to +x."""
    return place("LevelObjects/HazardEmitter", name, (x, y), rotation={"x": 0, "y": 0, "z": angle})


def cannon(name, x, y, interval=1.5, lifetime=None):
    """`lifetime`: seconds a ball flies before it goes; None keeps the template's."""
    settings = {"fireInterval": interval}
    if lifetime is not None:
        settings["ballLifetime"] = lifetime
    return place("LevelObjects/Cannon", name, (x, y), set={".": {"Cannon": settings}})


def burger(name, x, y):
    return place("LevelObjects/FeverHamburger", name, (x, y))


def bouncer(name, x, y, force=3.0):
    return place("LevelObjects/Reflector", name, (x, y), set={".": {"ObjectReflector": {"reflectForce": force}}})


def crate(name, x, y=0.0):
    return place("LevelObjects/BlowAwayProp", name, (x, y + 0.4))


def chain(name, x, top=13.5):
    return place("LevelObjects/Chain", name, (x, top))


def torch(name, x, y=0.0):
    return place("LevelObjects/Torch", name, (x, y))


def updraft(name, x, y, size=(2.5, 6, 3), force=600):
    """A zone that draws the player's chest toward its top."""
    return place("LevelObjects/PullZone", name, (x, y), scale={"x": size[0], "y": size[1], "z": size[2]},
                 set={".": {"PullPlayerToTarget": {"pullForce": force}},
                      "Target": {"position": {"x": 0, "y": 0.5, "z": 0}}})


def close_runner(name, x, y=0.0, speed=1.5, keep=1.0):
    """A runner that closes in to `keep` from the player's chest, within reach of a fart; the
    template's 2.5 m leaves a pack hovering just out of the cloud's reach."""
    node = runner(name, x, y, speed)
    node["set"]["."]["RunToTarget"]["keepDistance"] = keep
    return node


CUP = {"Player/Ragdoll/Head": {"children": [place("LevelObjects/RubberCup", "RubberCup", (0, 0.12))]}}


def stage(name, spawn, goal_at, clear=(), gameover=(), gimics=(), see=(), player_set=None, gravity=None):
    """A level whose camera shows the spawn, `goal_at` and the points in `see` at the start."""
    spawn = (spawn[0], spawn[1] + GROUND) if len(spawn) == 2 else spawn
    lv = level(name, spawn=spawn, clear=clear, gameover=gameover, gimics=gimics,
               camera=framing(spawn, [goal_at] + list(see)), gravity=gravity, shallow=True)
    if player_set:
        lv["set"].update(player_set)
    return lv


def pad_level(name, spawn, pad_x, pad_top, gameover=(), gimics=(), see=(), width=3.0, **kw):
    """A level won on a goal pad standing on a pillar whose top is at `pad_top`."""
    nodes = pad_on_block("Goal", pad_x, pad_top, width)
    return stage(name, spawn, (pad_x, pad_top + 0.5), clear=nodes[:1], gameover=gameover,
                 gimics=list(nodes[1:]) + list(gimics), see=see, **kw)


LEVELS = [
    # --- The gesture: hold, drag toward where you want to go, let go to land; then one new thing a level.
    pad_level("01_FirstHop", (-4, 0), 2.5, 0.6),
    # A rival dozing on the way never wakes; knocked out, it throws a coin that is worth a detour.
    pad_level("02_UpTheStep", (-4, 0), 3, 3.0, gimics=[rival("Dozer", -0.5, delay=600)]),
    # A low wall and a wide pad: the first flight that has to come down where it aims.
    pad_level("03_OverTheWall", (-5, 0), 3.5, 0.6, width=4.0, gimics=[block("Wall", (-0.5, 1.75), (1.2, 3.5, 4))]),
    # The first hazard: hop over the spikes, then up the steps.
    pad_level("04_Stairs", (-6.5, 0), 3.75, 4.5, width=3.5, gameover=[spikes("Spikes", -4.5)],
              gimics=[block("Step1", (-1.75, 0.75), (2.5, 1.5, 4)), block("Step2", (0.75, 1.5), (2.5, 3, 4))]),
    # --- Rivals: knock them out with the fart (it blows out behind you); each may drop a coin.
    stage("05_FirstRival", (-4, 0), (2.5, 2), clear=[rival("Rival", 2.5, 1.0, delay=4)],
          gimics=[block("Stage", (2.5, 0.5), (3, 1, 4))]),
    stage("06_RivalPair", (-5, 0), (4.5, 4), clear=[rival("RivalLow", 0, delay=3), rival("RivalHigh", 4.5, 3.0, delay=5)],
          gimics=[block("Perch", (4.5, 1.5), (2.5, 3, 4))], see=[(0, 1)]),
    # --- A guarded toilet: it opens once its guards are down, then takes you in; the first
    # reaches further for a flyer that overshoots.
    stage("07_GuardedToilet", (-5, 0), (4.5, 1.5), clear=[toilet("Toilet", 4.5, 0.5, guards=["Guard"], catch=(6, 5))],
          gimics=[rival("Guard", 0, delay=4), block("Plinth", (4.5, 0.25), (2.5, 0.5, 4))]),
    stage("08_TwoGuards", (-6, 0), (4.5, 4), clear=[toilet("Toilet", 4.5, 3.0, guards=["GuardA", "GuardB"])],
          gimics=[block("Tower", (4.5, 1.5), (2.5, 3, 4)), rival("GuardA", -2, delay=3),
                  rival("GuardB", 2.25, 2.0, delay=5), block("Step", (2.25, 1), (2, 2, 4))]),
    # --- A cubicle: touch its door and it shuts behind you.
    stage("09_Cubicle", (-5, 0), (4, 1.3), clear=[cubicle("Cubicle", 4)],
          gimics=[block("Hurdle", (-1, 1.25), (1, 2.5, 4)), rival("Loiterer", 1.5, delay=6)]),
    # --- Hostile characters, one at a time.
    pad_level("10_Boxer", (-5, 0), 4.5, 3.0, gameover=[boxer("Boxer", 1, facing=-1)], see=[(1, 1)]),
    stage("11_Runner", (-4, 0), (3, 1), clear=[runner("Runner", 3)],
          gimics=[block("Crate", (0, 0.75), (1.2, 1.5, 4)), block("Shelf", (-4, 4), (3, 0.6, 4))]),
    stage("12_Kisser", (-5, 0), (4.5, 1), clear=[toilet("Toilet", 4.5)],
          gameover=[kisser("Kisser", -1, reach=2.5)], gimics=[block("Fence", (1, 1.25), (0.8, 2.5, 4))]),
    pad_level("13_Shark", (-6, 0), 5.5, 4.5, gameover=[shark("Shark", -4, 2.5, width=5, height=3.5, lap=8)],
              gimics=[block("Rest", (-2.5, 0.5), (2, 1, 4))]),
    # --- Hazards and traps: spikes, the glove box, timed jets, a jet that never stops, a cannon.
    pad_level("14_Spikes", (-5, 0), 5, 1.0, gameover=[spikes("SpikesA", -1.5), spikes("SpikesB", 0),
                                                       spikes("SpikesC", 1.6)], gimics=[rival("Rival", -2.5, delay=3)]),
    # The box sits on the ground, low enough to hop over, and its punch stops short of the
    # pillar: only a low pass in front of it is punished.
    pad_level("15_GloveBox", (-5, 0), 4.75, 3.0, width=3.5, gameover=[glove_box("Glove", -0.5, 0.6, facing=1, interval=2.5)],
              gimics=[bystander("Onlooker", 2.4)]),
    pad_level("16_Nozzle", (-5, 0), 4.5, 2.0, gameover=[nozzle("Nozzle", 0, 8.1, down=True)],
              gimics=[block("Beam", (0, 8.7), (6, 0.6, 4)), rival("Rival", -2, delay=3)], see=[(0, 9)]),
    pad_level("17_Jet", (-5, 0), 3, 1.5, width=4.0, gameover=[jet("JetBehind", 10, 0.1, angle=0), jet("JetAbove", 11.9, 11, angle=90)],
              see=[(10, 5)]),
    pad_level("18_Cannon", (-5, 0), 5, 6.0, gameover=[cannon("Cannon", -11, 3.5, interval=2.0, lifetime=7.0)],
              gimics=[block("CannonShelf", (-11, 3), (1.6, 0.4, 3))], see=[(-10.5, 4)]),
    # --- Fever: a hamburger makes your farts wild until the level ends.
    # The burger hangs low in the way of the first hop, so the fever comes before the climb.
    pad_level("19_Fever", (-6, 0), 5, 7.0, gimics=[burger("Burger", -3.5, 1.2), block("Tower", (1, 2.5), (1.2, 5, 4)),
                                                    rival("RivalA", -2, delay=3), rival("RivalB", 3, delay=5)]),
    # --- Bouncers, loose crates, hanging chains, torches, an updraft and the rubber cup.
    # The bouncer lies where the first hop comes down, at the pillar's foot, with open sky
    # above: the overhang that hung over it trapped whoever it threw.
    pad_level("20_Bouncer", (-5, 0), 4.5, 8.0, width=4.0, gimics=[bouncer("Bouncer", 1, 0.2, force=2),
                                                                   rival("Rival", -3, delay=3)]),
    stage("21_Crates", (-5, 0), (4.5, 1), clear=[toilet("Toilet", 5, guards=["Guard"])],
          gimics=[crate("Crate1", 0), crate("Crate2", 0, 0.8), crate("Crate3", 1), crate("Crate4", 1, 0.8),
                  crate("Crate5", 0.5, 1.6), rival("Guard", 3, delay=4)]),
    pad_level("22_Chains", (-5, 0), 4.5, 2.5, gimics=[chain("ChainA", -1.5, 6.5), chain("ChainB", 0.5, 6.5),
                                                       chain("ChainC", 2.5, 6.5),
                                                       block("Rail", (0.5, 6.8), (6, 0.4, 4)),
                                                       rival("Rival", -3, delay=3)]),
    stage("23_Torches", (-5, 0), (4, 4), clear=[rival("RivalA", -0.5, delay=3), rival("RivalB", 4, 3.0, delay=5)],
          gimics=[torch("TorchA", -3), torch("TorchB", 1.5), torch("TorchC", 4, 3.0),
                  block("Balcony", (4, 1.5), (3, 3, 4))], see=[(-0.5, 1)]),
    # The chimney stands well clear of the pillar: a slot between them is a pit a falling character sticks in.
    pad_level("24_Updraft", (-5, 0), 4, 9.0, gimics=[updraft("Updraft", -2.2, 4.5, size=(2.5, 9, 3), force=500),
                                                      block("Chimney", (-0.2, 4), (1, 8, 4)), rival("Rival", -3.5, delay=3)]),
    # No post in the way: a cup that sticks to a post while a strong fart pushes on tears the body apart.
    pad_level("25_RubberCup", (-5, 0), 4, 3.0, width=3.5, player_set=CUP),
    stage("26_Bystanders", (-7, 0), (5, 1), clear=[toilet("Toilet", 5)],
          gameover=[boxer("Boxer", 0.5, facing=1)],
          gimics=[bystander("Sparring", 1.7), bystander("Onlooker", -2.5), block("Bridge", (1.5, 3.5), (4, 0.6, 4))]),
    # --- Combinations.
    # The spikes lie beyond the slide of the tap that starts the level.
    stage("27_GuardAndSpikes", (-8, 0), (5, 3.5), clear=[toilet("Toilet", 5, 2.5, guards=["Guard"])],
          gameover=[spikes("SpikesA", 1.3), spikes("SpikesB", 2.9)],
          gimics=[block("Plinth", (5, 1.25), (2.5, 2.5, 4)), rival("Guard", -4.5, delay=3)]),
    pad_level("28_SharkAndBurger", (-6, 0), 5, 6.0,
              gameover=[shark("Shark", -11, 5, width=3, height=3, lap=6)], see=[(-10, 7)],
              gimics=[burger("Burger", -4.5, 2), rival("RivalA", -3, delay=3), rival("RivalB", 2, delay=4)]),
    stage("29_BoxerGuard", (-5, 0), (5, 1), clear=[toilet("Toilet", 5, guards=["Guard"])],
          gameover=[boxer("Boxer", 2.5, facing=-1)],
          gimics=[rival("Guard", -1, delay=3), block("Roof", (2.5, 6), (3, 0.6, 4))]),
    pad_level("30_NozzleCorridor", (-5, 0), 5, 3.0,
              gameover=[nozzle("NozzleA", -1.5, 7.1, delay=0.2), nozzle("NozzleB", 1.5, 7.1, delay=1.4)],
              gimics=[rival("Rival", 0, delay=5), block("Ceiling", (0, 7.7), (7, 0.6, 4))], see=[(0, 8)]),
    stage("31_KisserCrates", (-5, 0), (5, 1), clear=[toilet("Toilet", 5)],
          gameover=[kisser("Kisser", 1.5, reach=3.0)],
          gimics=[crate("Crate1", -0.5), crate("Crate2", -0.5, 0.8), crate("Crate3", 0.5)]),
    # The cannon fires over the pad: a flight that goes too high meets its balls.
    pad_level("32_CannonBounce", (-5, 0), 5, 8.0,
              gameover=[cannon("Cannon", -11, 11, interval=1.5)],
              gimics=[bouncer("Bouncer", -1, 0.2, force=4.5), block("CannonShelf", (-11, 10.5), (1.6, 0.4, 3))],
              see=[(-10.5, 11.5)]),
    stage("33_RunnerPack", (-5, 0), (3, 1), clear=[close_runner("RunnerA", 0), close_runner("RunnerB", 3, speed=2),
                                                  close_runner("RunnerC", 5.5, speed=2.5)],
          gimics=[chain("Chain", 1.5, 7), block("Beam", (1.5, 7.2), (3, 0.4, 4))], see=[(5.5, 1)]),
    pad_level("34_GloveStairs", (-6, 0), 5.5, 7.0,
              gameover=[glove_box("GloveHigh", 9, 7.5, facing=-1, interval=2.6, delay=1.3)],
              gimics=[block("Step1", (-1, 1.25), (2, 2.5, 4)), block("Step2", (2, 2.5), (4, 5, 4))],
              see=[(9, 7.5)]),
    # --- The last stretch: higher, heavier and more crowded; upgrades make these easier.
    pad_level("35_Skyward", (-5, 0), 4.5, 10.0, gimics=[block("Wall", (0, 3.5), (1.2, 7, 4)),
                                                         rival("RivalA", -2.5, delay=3), rival("RivalB", 2.5, delay=4)],
              gravity=14.5),
    stage("36_RivalSquad", (-5, 0), (5, 4), clear=[rival("RivalA", -1.5, delay=3), rival("RivalB", 1.5, delay=4),
                                                  rival("RivalC", 5, 3.0, delay=5)],
          gimics=[block("Perch", (5, 1.5), (2.5, 3, 4)), torch("Torch", -3.5)], see=[(-1.5, 1)]),
    stage("37_HighThrone", (-5, 0), (4.5, 8), clear=[toilet("Toilet", 4.5, 7.0, guards=["GuardA", "GuardB"])],
          gimics=[block("Throne", (4.5, 3.5), (2.5, 7, 4)), rival("GuardA", -1.5, delay=3),
                  rival("GuardB", 2.25, 3.7, delay=5), block("Ledge", (2.25, 1.85), (2, 3.7, 4))], gravity=13.0),
    pad_level("38_SharkTank", (-6, 0), 5, 4.0,
              gameover=[shark("SharkLow", 1.0, 0.6, width=1.8, height=2, lap=6), shark("SharkBack", -11, 4, width=3, height=3, lap=5),
                        spikes("Spikes", 3)],
              see=[(-10, 6)]),
    stage("39_Gauntlet", (-5, 0), (5, 1), clear=[toilet("Toilet", 5, guards=["Guard"])],
          gameover=[nozzle("Nozzle", 1.5, 7.1, delay=0.8), kisser("Kisser", 3.2, reach=2.0)],
          gimics=[rival("Guard", -2, delay=3), block("Beam", (1.5, 7.7), (3, 0.6, 4))], see=[(1.5, 8)]),
    # The burger waits off the way: fever on top of the upgrades is a wild ride, taken by choice.
    pad_level("40_CupTower", (-5, 0), 4.5, 6.5, gimics=[block("Tower", (1.8, 2.5), (1.2, 5, 4)),
                                                         burger("Burger", -6.5, 5.5), rival("Rival", -3.5, delay=4.5)],
              player_set=CUP, gravity=11.0),
    # Both finales start further back: the tap that starts a level is already a fart, and with
    # the upgrades it slides the character a good 7 m along the ground.
    stage("41_Everything", (-9, 0), (5, 5), clear=[toilet("Toilet", 5, 4.0, guards=["GuardA"])],
          gameover=[boxer("Boxer", -0.5, facing=-1), spikes("Spikes", 1.0), cannon("Cannon", -11, 8.5, interval=2.5)],
          gimics=[block("Plinth", (5, 2), (2.5, 4, 4)), rival("GuardA", -5.5, delay=3), rival("GuardB", -2.5, delay=5),
                  bouncer("Bouncer", 2.5, 4.7), block("BouncerStand", (2.5, 2.25), (1.4, 4.5, 3)),
                  block("CannonShelf", (-11, 8), (1.6, 0.4, 3)), chain("Chain", 0.5, 13.5)], see=[(-10.5, 9)]),
    pad_level("42_Summit", (-9, 0), 5, 11.0,
              gameover=[jet("Jet", 7.5, 0.1)],
              gimics=[block("Step1", (-3, 2.5), (2.5, 0.6, 4)), block("Step2", (1, 6.5), (2.5, 0.6, 4)),
                      updraft("Updraft", -6, 7, size=(2.5, 6, 3), force=400), rival("Rival", 3, delay=4)],
              gravity=14.5, see=[(7.5, 1)]),
]

# Characters a fart knocks out: each may carry one coin.
KNOCKABLE = ("LevelObjects/Rival", "LevelObjects/Boxer", "LevelObjects/Kisser", "LevelObjects/Runner")


def knockables(lv):
    count = 0
    for key in ("Clear", "GameOver", "Gimics"):
        for node in lv["set"].get(key, {}).get("children", []):
            count += node.get("template") in KNOCKABLE
    return count


# Coins grow in worth as the campaign goes on, so the later upgrades come within reach.
COINS = [{"count": knockables(lv), "value": 100 + 20 * (i // 5)} for i, lv in enumerate(LEVELS)]
UPGRADES = [
    {"addForceValue": 30, "forceSpend": 200, "addSpeedValue": 0.03, "speedSpend": 200, "addRangeValue": 0.6,
     "addSizeValue": {"x": 0.05, "y": 0.08}, "rangeSpend": 200},
    {"addForceValue": 30, "forceSpend": 300, "addSpeedValue": 0.03, "speedSpend": 300, "addRangeValue": 0.6,
     "addSizeValue": {"x": 0.05, "y": 0.08}, "rangeSpend": 300},
    {"addForceValue": 35, "forceSpend": 450, "addSpeedValue": 0.03, "speedSpend": 450, "addRangeValue": 0.7,
     "addSizeValue": {"x": 0.05, "y": 0.08}, "rangeSpend": 450},
    {"addForceValue": 35, "forceSpend": 650, "addSpeedValue": 0.03, "speedSpend": 650, "addRangeValue": 0.7,
     "addSizeValue": {"x": 0.06, "y": 0.1}, "rangeSpend": 650},
    {"addForceValue": 40, "forceSpend": 900, "addSpeedValue": 0.02, "speedSpend": 900, "addRangeValue": 0.8,
     "addSizeValue": {"x": 0.06, "y": 0.1}, "rangeSpend": 900},
]
OUT_GAME = {"defaultMoney": 300, "levelAndCoins": COINS, "parameterLevelAndParametersList": UPGRADES}

TABLE = {
    "levelsName": ["Campaign/" + lv["name"] for lv in LEVELS],
    "playerParameterScriptable": "PlayerParameters/22",
    "_playerControl": "PlayerControls/PlayerControl19a",
    "fixedTimeStepDivisor": 120,
    "isGoalGame": True,
    "isSeamless": False,
    "isStrengthenFart": True,
    "controlType": 1,
    "outGameStates": "OutGameStates/Campaign",
    # A phone shows the character at a readable size: the camera follows it
    # and frames the goal, the whole way only before the first touch.
    "followFraming": True,
}
# The fallback is the same game: its last levels want the upgrades the shop sells.
FALLBACK = dict(TABLE)

files = {"Levels/Campaign/%s.json" % lv["name"]: lv for lv in LEVELS}
files["LevelTables/32c.json"] = TABLE
files["LevelTables/25.json"] = FALLBACK
files["OutGameStates/Campaign.json"] = OUT_GAME
emit("tools/make_campaign_levels.py", files)
