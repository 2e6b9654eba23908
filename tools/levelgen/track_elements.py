"""What stands on the phase-one track of each layout variant: gates, obstacles, walls, pushers,
dead zones. levelgen.py calls phase1_elements for each of the 18 variants of every level.

Sections:
    materials    the colours of the track elements
    elements     one builder per element: a gate (static or moving), a burnable block, a wall, a
                 pusher pad, a pit; each stands on the slope, tilted with it
    layouts      a level's designs (levels.py, key "track") laid out on the 18 variants
    fixtures     the content folder of the track's end-to-end test (tests/fixtures/track)

A level lists its designs; variant i shows design i mod n, mirrored left to right on every other
pass through the list, so each design appears in every range of variants the game draws from.
A design is a list of elements, each a tuple whose first item names its kind:

    ("gate", z, x, width, base)                  a static gate; base is the value before the roll
    ("gate", z, x, width, base, cap)             ... cutting at most `cap` logs
    ("moving", z, x0, x1, width, base, speed)    a gate travelling between x0 and x1
    ("moving", z, x0, x1, width, base, speed, cap)
    ("obstacle", z, x, width, amount)            a burnable block that takes `amount` logs
    ("wall", z, number)                          a wall across the track
    ("pusher", z, x, width, pow)                 a pad throwing logs up and on
    ("pit", z, x, width, depth)                  a dead zone in the track
    ("movingpit", z, x0, x1, width, depth, speed)         a pit travelling to and fro across the
    ("movingpit", z, x0, x1, width, depth, speed, wait)   track: from x0 to x1 and back, for ever,
                                                          resting `wait` s at each end (0.5 unless
                                                          given)
    ("movingfire", z, x0, x1, width, amount, speed)       a burnable block travelling the same way
    ("movingfire", z, x0, x1, width, amount, speed, wait)

A moving pit is named and tagged as a pit (Pit{k}) and a moving block as a block (Obstacle{k}),
numbered with the standing ones: they are the same hazards, only on the move.

z runs down the track from TRACK_START_Z to TRACK_START_Z + TRACK_LENGTH; x across it, 0 in the
middle, the rails at +-TRACK_WIDTH / 2.

Run on its own, this module writes the fixture content of the end-to-end test:

    python3 tools/levelgen/track_elements.py            # writes tests/fixtures/track
    python3 tools/levelgen/track_elements.py --check    # fails when those files are stale
"""

import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import design_schema  # noqa: E402
import levelgen as lg  # noqa: E402

# ---------------------------------------------------------------------------------------------
# materials
# ---------------------------------------------------------------------------------------------

MATERIALS = {
    "GateFrame": {"color": "#34506B"},
    "GateSign": {"color": "#2E9E5B"},
    "GateRail": {"color": "#5B6770"},
    "Saw": {"color": "#E6EBF0"},
    "SawBand": {"color": "#8E99A6"},
    "SawTooth": {"color": "#B9C2CC"},
    "SawHub": {"color": "#D8433A"},
    "Charred": {"color": "#4B3326"},
    "Ember": {"color": "#FF7A2F", "shader": "Unlit"},
    "WallPlank": {"color": "#C98F55"},
    "WallSign": {"color": "#F6EDD8"},
    "PusherBase": {"color": "#3F4852"},
    "PusherPad": {"color": "#FF8A1F"},
    "Pit": {"color": "#17120F"},
    "Hazard": {"color": "#F2C230"},
    "CountPlate": {"color": "#1E1410", "shader": "Unlit"},
}

# ---------------------------------------------------------------------------------------------
# elements
# ---------------------------------------------------------------------------------------------

GATE_HEIGHT = 1.9      # the beam over the track
SAW_YAW = 62.0         # blades turned most of the way towards the camera, so they read as discs
SAW_HEIGHT = 0.62      # the blade's centre: low enough to meet a rolling log
SAW_DIAMETER = 0.86
SAW_TEETH_SQUARES = 4  # four teeth each
PUSHER_TILT = 15.0     # degrees the pad's push leans down the track from the track's normal


# Sign and count figures (font size: a figure's height is about three quarters of it), big enough
# for the far end of the track at phone size: a gate's value some 25 px tall at 540 x 960, a
# block's or wall's count some 22 px.
GATE_TEXT = 0.86
GATE_SIGN_WIDTH = 1.72  # within a lane: lanes stand 1.9 apart
HAZARD_TEXT = 0.74
# A capped gate's cuts left, on a dark plate hanging under its sign, above the blade.
CAP_TEXT = 0.62
CAP_SIGN_HEIGHT = GATE_HEIGHT - 0.6


def described(kind, path, shown=None, run=None):
    """The element's description for everything that reads the track (the players, `validate`):
    its design kind, what it does to a log, the volume a log meets it in (the element's own first
    box), the sign or count it shows and the markers of its run."""
    fields = dict(kind=kind, effect=design_schema.EFFECTS[kind], footprint=path)
    if shown:
        fields["shown"] = shown
    if run:
        fields["run"] = run
    return {"TrackElement": fields}


def sign_facing():
    """A sign's lean on the tilted track: back from upright until it faces phase one's camera."""
    return (lg.SIGN_FACING - lg.track_pitch(), 0, 0)


def on_track(x, z, lift=0.0):
    """A point on the slope's top, `lift` above it (world and variant space are the same)."""
    return (x, lg.track_y_at(z) + lift, z)


def tilt():
    return (lg.track_pitch(), 0, 0)


# The look of a gate, a burnable block, a wall or a pit (its posts, boards, blade, flames...)
# depends only on its kind and size, and a level has dozens of each: every look is a template the
# elements copy. The numbers on their signs are written by the elements themselves when the level
# starts, so the template's sign is blank.
def dressing(kind, children, *sizes):
    """The name of the template holding `children` for an element of `kind` and `sizes`."""
    name = f"{kind}Dressing" + "x".join(str(int(round(v * 100))) for v in sizes)
    return lg.shared_template(name, {"name": name, "children": children})


def chips_effect(name, pos):
    """Wood chips flying from a saw while it cuts: a stream, played and stopped by the gate. The
    cone opens up and on, away from the camera."""
    p = lg.particles(name, pos, duration=1.0, looping=True, rateOverTime=70, startLifetime=[0.3, 0.6],
                        startSpeed=[2.0, 4.0], startSize=[0.05, 0.1],
                        startColor={"min": "#F3D5A2", "max": "#B07A48"}, gravityModifier=1.0,
                        simulationSpace="World", shape="Cone", shapeAngle=40, shapeRadius=0.15,
                        sizeOverLifetimeEnd=0.6)
    p["transform"]["rotation"] = [-60, 0, 0]
    return p


def smoke_effect(name, pos, spread=0.6):
    """Grey smoke rising where a burnable block stood; it keeps rising after the block is gone."""
    return lg.particles(name, pos, active=False, play_on_awake=True, duration=2.0, looping=True, rateOverTime=10,
                        startLifetime=[2.0, 3.0], startSpeed=[0.4, 0.9], startSize=[0.35, 0.7],
                        startColor={"min": "#6E6A66", "max": "#A7A29C"}, gravityModifier=-0.05,
                        simulationSpace="World", shape="Sphere", shapeRadius=spread, sizeOverLifetimeEnd=2.2,
                        colorOverLifetimeEnd=[1, 1, 1, 0])


def flames_effect(name, pos, spread):
    """A fire that reads as one from down the track: tall orange tongues that rise, narrow and
    redden as they go, round a bright yellow core, with sparks flying up out of it."""
    def rising(part, at, **fields):
        # Cones open along their forward: turned to point up.
        particles = lg.particles(part, at, play_on_awake=True, **fields)
        particles["transform"]["rotation"] = [-90, 0, 0]
        return particles

    return lg.obj(name, pos=pos, children=[
        rising("Tongues", (0, 0, 0), duration=1.0, looping=True,
               rateOverTime=70, startLifetime=[0.45, 0.85], startSpeed=[0.9, 1.6], startSize=[0.32, 0.55],
               startColor={"min": "#FF5A12", "max": "#FFA21F"}, gravityModifier=-0.15,
               simulationSpace="World", shape="Cone", shapeAngle=12, shapeRadius=spread,
               sizeOverLifetimeEnd=0.15, colorOverLifetimeEnd=[1, 0.45, 0.3, 0], maxParticles=120),
        rising("Core", (0, -0.05, 0), duration=1.0, looping=True,
               rateOverTime=45, startLifetime=[0.25, 0.45], startSpeed=[0.5, 0.9], startSize=[0.26, 0.4],
               startColor={"min": "#FFD23A", "max": "#FFF3A6"}, simulationSpace="World", shape="Cone",
               shapeAngle=8, shapeRadius=spread * 0.7, sizeOverLifetimeEnd=0.3,
               colorOverLifetimeEnd=[1, 0.7, 0.35, 0], maxParticles=60),
        rising("Sparks", (0, 0.1, 0), duration=1.0, looping=True,
               rateOverTime=10, startLifetime=[0.6, 1.1], startSpeed=[1.6, 2.8], startSize=[0.04, 0.07],
               startColor={"min": "#FFB347", "max": "#FFF1B0"}, gravityModifier=-0.1,
               simulationSpace="World", shape="Cone", shapeAngle=25, shapeRadius=spread,
               colorOverLifetimeEnd=[1, 0.5, 0.2, 0], maxParticles=30),
    ])


def splinters_effect(name, pos, width):
    """A burst of planks' splinters when a wall gives way (switched on once, plays once)."""
    return lg.particles(name, pos, active=False, play_on_awake=True, duration=1.0, looping=False, rateOverTime=0,
                        bursts=[{"time": 0, "count": 45}], startLifetime=[0.6, 1.2], startSpeed=[2.0, 5.0],
                        startSize=[0.08, 0.18], startColor={"min": "#E2B27A", "max": "#8A5A32"},
                        gravityModifier=1.2, simulationSpace="World", shape="Sphere", shapeRadius=width / 3)


def saw(name):
    """One blade on its arm, hanging from the beam; the gate copies it for its extra blades.
    A bright steel disc with a dark band, sixteen teeth round its rim and a red hub, turned part
    way towards the camera, so it reads as a saw blade from the truck's end of the track."""
    arm = GATE_HEIGHT - SAW_HEIGHT
    r = SAW_DIAMETER / 2
    face = (0, 0, 90)  # the cylinder's axis across the track: the disc stands in the track's plane
    # The teeth: thin squares inside the disc, each turned a little further, whose corners poke
    # out past the rim: four pointed teeth per square, few objects per blade.
    side = (r + 0.045) * math.sqrt(2)
    teeth = [lg.solid(f"Teeth{k}", (0, 0, 0), (0.016, side, side), "SawTooth", rot=(90.0 * k / SAW_TEETH_SQUARES, 0, 0),
                      collider=False) for k in range(SAW_TEETH_SQUARES)]
    return lg.obj(name, pos=(0, SAW_HEIGHT, 0), children=[
        lg.solid("Arm", (0, arm / 2, 0), (0.05, arm, 0.05), "GateRail", collider=False),
        lg.obj("Blade", rot=(0, SAW_YAW, 0), children=[
            lg.solid("Disc", (0, 0, 0), (SAW_DIAMETER, 0.02, SAW_DIAMETER), "Saw", rot=face,
                     mesh_kind="Cylinder", collider=False),
            lg.solid("Band", (0, 0, 0), (SAW_DIAMETER * 0.74, 0.026, SAW_DIAMETER * 0.74), "SawBand", rot=face,
                     mesh_kind="Cylinder", collider=False),
            lg.solid("Face", (0, 0, 0), (SAW_DIAMETER * 0.62, 0.03, SAW_DIAMETER * 0.62), "Saw", rot=face,
                     mesh_kind="Cylinder", collider=False),
            lg.solid("Hub", (0, 0, 0), (0.15, 0.05, 0.15), "SawHub", rot=face, mesh_kind="Cylinder",
                     collider=False),
        ] + teeth),
    ])


def gate(root, name, z, x, width, base, cap=None, moving=None):
    """A multiplier gate: two posts and a beam across `width`, the "X" sign on top, a blade
    hanging in the middle, chips at its foot; a gate with a `cap` shows the cuts it has left on
    a plate under its sign. `moving` = (x0, x1, speed) makes it travel between
    two markers beside it, pausing at each."""
    path = f"{root}/{name}"
    fields = dict(type="Static", multiplyValue=base, muliplierText=f"{path}/Sign/Label", sawBlade=f"{path}/Saw",
                  woodCutEffect=f"{path}/Chips")
    signs = []
    if cap is not None:
        fields["maxMultiplyAmount"] = cap
        # The cuts it has left, on a plate of its own under the sign: a log and the number the
        # gate writes and counts down at every cut ("24" logs still to be cut).
        fields["cutsLeftText"] = f"{path}/CapSign/Cap"
        signs.append(lg.obj("CapSign", pos=(0, CAP_SIGN_HEIGHT, 0), rot=sign_facing(), children=[
            lg.solid("Plate", (0, 0, 0.04), (1.4, 0.62, 0.04), "CountPlate", collider=False),
            # A log seen end on, as the HUD's log counters show one.
            lg.obj("Log", pos=(-0.38, 0, -0.06), rot=(90, 0, 0), scale=(0.42, 0.08, 0.42),
                   comps=[lg.mesh("Log", "WallPlank")]),
            lg.text("Cap", (0.22, 0, -0.02), "", size=CAP_TEXT, color="#FFFFFF"),
        ]))
    extra = []
    if moving:
        x0, x1, speed = moving
        fields.update(type="Moving", speed=speed, wayPointsParent=f"{root}/{name}Path")
        extra.append(lg.obj(f"{name}Path", children=[
            lg.obj("A", pos=on_track(x0, z)), lg.obj("B", pos=on_track(x1, z))]))
        # The groove the posts slide in, from one end of the run to the other.
        reach = abs(x1 - x0) + width + 0.4
        centre = (x0 + x1) / 2
        extra.append(lg.obj(f"{name}Groove", pos=on_track(centre, z), rot=tilt(), children=[
            lg.solid("Near", (0, 0.02, -0.12), (reach, 0.04, 0.06), "GateRail", collider=False),
            lg.solid("Far", (0, 0.02, 0.12), (reach, 0.04, 0.06), "GateRail", collider=False),
        ]))
    half = width / 2 + 0.08
    look = dressing("GateCapped" if signs else "Gate", [
        lg.solid("PostLeft", (-half, GATE_HEIGHT / 2, 0), (0.16, GATE_HEIGHT, 0.16), "GateFrame", collider=False),
        lg.solid("PostRight", (half, GATE_HEIGHT / 2, 0), (0.16, GATE_HEIGHT, 0.16), "GateFrame", collider=False),
        lg.solid("Beam", (0, GATE_HEIGHT, 0), (width + 0.32, 0.2, 0.2), "GateFrame", collider=False),
        # On the beam rather than over it (a sign up high hides the row behind it), leaning back
        # to face the camera; its figures stay readable at the far end of the track.
        lg.obj("Sign", pos=(0, GATE_HEIGHT + 0.3, 0), rot=sign_facing(), children=[
            lg.solid("Board", (0, 0, 0.05), (GATE_SIGN_WIDTH, 0.98, 0.06), "GateSign", collider=False),
            lg.text("Label", (0, 0, -0.03), "", size=GATE_TEXT, color="#FFFFFF"),
        ]),
        saw("Saw"),
        chips_effect("Chips", (0, 0.3, 0.15)),
    ] + signs, width)
    g = lg.obj(name, pos=on_track(x, z), rot=tilt(), template=look, comps=[
        lg.comp("Multiplier", **fields),
        described("moving" if moving else "gate", path, shown=f"{path}/Sign/Label",
                  run=f"{root}/{name}Path" if moving else None),
        lg.box_collider((width, 1.4, 0.5), (0, 0.7, 0), trigger=True),
        lg.comp("BlobShadow", size=[width + 0.6, 0.7], strength=0.35),
    ])
    return extra + [g]


def obstacle(root, name, z, x, width, amount, moving=None):
    """A burnable block: a charred crate with logs on top, flames, its count above, and the smoke
    it leaves when it burns down. `moving` = (x1, speed, wait) makes it travel from x to x1 and
    back; its smoke stays where it burnt down."""
    path = f"{root}/{name}"
    logs_on_top = []
    for k in range(max(1, int(round(width)))):
        px = (k - (max(1, int(round(width))) - 1) / 2) * 0.34
        logs_on_top.append(lg.obj(f"Log{k}", pos=(px, 0.95, 0), rot=(0, 90, 0), children=[lg.log_mesh("Bark")]))
    look = dressing("Obstacle", [
        lg.solid("Block", (0, 0.4, 0), (width, 0.8, 0.8), "Charred", collider=False),
        lg.solid("Glow", (0, 0.81, 0), (width - 0.1, 0.02, 0.7), "Ember", collider=False),
        lg.obj("Logs", children=logs_on_top),
        flames_effect("Flames", (0, 1.0, 0), spread=width / 3),
        # White on a dark plate above the flames: a light figure over fire does not read.
        lg.obj("CountSign", pos=(0, 1.95, 0), rot=sign_facing(), children=[
            lg.solid("Plate", (0, 0, 0.04), (1.3, 0.82, 0.04), "CountPlate", collider=False),
            lg.text("Count", (0, 0, -0.02), "", size=HAZARD_TEXT, color="#FFFFFF"),
        ]),
        smoke_effect("Smoke", (0, 0.9, 0), spread=width / 3),
    ], width)
    comps = [
        lg.comp("Obstacle", amountToBurn=amount, remainingAmountToBurnText=f"{path}/CountSign/Count", myCollider=path,
                smokeEffect=f"{path}/Smoke"),
        described("movingfire" if moving else "obstacle", path, shown=f"{path}/CountSign/Count",
                  run=f"{root}/{name}Path" if moving else None),
        lg.box_collider((width, 1.1, 0.9), (0, 0.55, 0), trigger=True),
        lg.comp("BlobShadow", size=[width + 0.4, 1.3], strength=0.5),
    ]
    extra = []
    if moving:
        comp, extra = travel(root, name, z, x, moving[0], width, 0.9, *moving[1:])
        comps.append(comp)
    return extra + [lg.obj(name, pos=on_track(x, z), rot=tilt(), template=look, comps=comps)]


def wall_controller():
    """"amount" bows the boards down the track as logs press in; "break" throws them over."""
    strain = {"name": "strain", "length": 1.0, "tracks": [
        {"path": "Boards", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0, 0.1]]]},
        {"path": "Boards", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [7, 0, 0]]]},
    ]}
    fall = {"name": "break", "length": 0.6, "tracks": [
        {"path": "Boards", "property": "position", "keys": [[0, [0, 0, 0.1]], [0.6, [0, -0.1, 0.9]]]},
        {"path": "Boards", "property": "rotation", "keys": [[0, [7, 0, 0]], [0.6, [84, 0, 0]]]},
        {"path": "Boards", "property": "active", "stepped": True, "keys": [[0, True], [0.6, False]]},
    ]}
    return lg.controller(
        parameters=[{"name": "amount", "type": "Float"}, {"name": "break", "type": "Trigger"}],
        clips=[strain, fall],
        states=[{"name": "Strain", "clip": "strain", "timeParameter": "amount"}, {"name": "Broken", "clip": "break"}],
        transitions=[{"from": "*", "to": "Broken", "conditions": [{"trigger": "break"}]}],
        default="Strain")


def wall(root, name, z, number, width=None):
    """A wall of three boards between two posts across the track. Its own box (the first
    collider) counts the logs pressing into it from up the track; the boards and posts hold them."""
    width = width or lg.TRACK_WIDTH
    path = f"{root}/{name}"
    planks = [lg.solid(f"Plank{k}", (0, 0.2 + 0.4 * k, 0.1), (width - 0.1, 0.34, 0.16), "WallPlank")
              for k in range(3)]
    post_x = width / 2 - 0.12
    posts = [lg.obj(n, pos=(sx * post_x, 0.75, 0.1), scale=(0.22, 0.8, 0.22),
                    comps=[lg.mesh("Capsule", "Rail"), {"CapsuleCollider": {"radius": 0.5, "height": 2.0}}])
             for n, sx in (("PostLeft", -1), ("PostRight", 1))]
    look = dressing("Wall", [
        lg.obj("Boards", children=planks),
        *posts,
        lg.obj("Sign", pos=(0, 1.85, 0.1), rot=sign_facing(), children=[
            lg.solid("Board", (0, 0, 0.05), (1.4, 0.88, 0.06), "WallSign", collider=False),
            lg.text("Number", (0, 0, -0.03), "", size=HAZARD_TEXT, color="#3B2A1A"),
        ]),
        splinters_effect("Splinters", (0, 0.7, 0), width),
    ], width)
    return [lg.obj(name, pos=on_track(0, z), rot=tilt(), template=look, comps=[
        lg.box_collider((width, 1.4, 1.9), (0, 0.7, -0.9), trigger=True),
        lg.comp("BreakableWood", numberTobreak=number,
                boxColliders=[f"{path}/Boards/Plank{k}" for k in range(3)],
                capsuleColliders=[f"{path}/PostLeft", f"{path}/PostRight"],
                breakEffects=[f"{path}/Splinters"], numberTobreakText=f"{path}/Sign/Number"),
        described("wall", path, shown=f"{path}/Sign/Number"),
        {"Animator": {"controller": wall_controller()}},
    ])]


def pusher_controller():
    flap = {"name": "open", "length": 0.35, "tracks": [
        {"path": "Pad/Plate", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.1, [-38, 0, 0]], [0.35, [0, 0, 0]]]},
    ]}
    return lg.controller(parameters=[{"name": "open", "type": "Trigger"}], clips=[flap],
                         states=[{"name": "Idle"}, {"name": "Open", "clip": "open"}],
                         transitions=[{"from": "*", "to": "Open", "conditions": [{"trigger": "open"}]}],
                         default="Idle")


def pusher(root, name, z, x, width, pow):
    """A springboard: the pusher's own up axis leans PUSHER_TILT degrees down the track, so it
    throws logs up and on; the pad under it lies flat on the slope and flips up as it throws."""
    return [lg.obj(name, pos=on_track(x, z, 0.01), rot=(lg.track_pitch() + PUSHER_TILT, 0, 0), comps=[
        lg.comp("Pusher", pow=pow),
        described("pusher", f"{root}/{name}"),
        lg.box_collider((width, 0.7, 0.9), (0, 0.2, 0.05), trigger=True),
        {"Animator": {"controller": pusher_controller()}},
    ], children=[
        lg.obj("Pad", rot=(-PUSHER_TILT, 0, 0), children=[
            lg.solid("Base", (0, 0.03, 0), (width, 0.06, 0.95), "PusherBase", collider=False),
            lg.obj("Plate", pos=(0, 0.08, -0.42), children=[
                lg.solid("Board", (0, 0, 0.42), (width - 0.12, 0.05, 0.82), "PusherPad", collider=False),
                lg.solid("Stripe", (0, 0.03, 0.7), (width - 0.3, 0.01, 0.08), "Hazard", collider=False),
            ]),
        ]),
    ])]


# Seconds a moving pit or block rests at each end of its run, unless the design says.
HAZARD_WAIT = 0.5


def travel(root, name, z, x0, x1, width, depth, speed, wait):
    """What makes a pit or a block travel: the component on it, and beside it its markers
    ({name}Path, children A at x0 and B at x1) and the rails it runs on, drawn from end to end of
    its run with a stop at each end, so the player sees where it will go."""
    comp = lg.comp("Shuttle", speed=speed, waitingTime=wait, wayPointsParent=f"{root}/{name}Path")
    path = lg.obj(f"{name}Path", children=[lg.obj("A", pos=on_track(x0, z)), lg.obj("B", pos=on_track(x1, z))])
    reach = abs(x1 - x0) + width + 0.2
    lo, hi = min(x0, x1) - width / 2 - 0.1, max(x0, x1) + width / 2 + 0.1
    centre = (x0 + x1) / 2
    edge = depth / 2 + 0.1
    rails = lg.obj(f"{name}Groove", pos=on_track(centre, z), rot=tilt(), children=[
        lg.solid("Near", (0, 0.02, -edge), (reach, 0.04, 0.07), "GateRail", collider=False),
        lg.solid("Far", (0, 0.02, edge), (reach, 0.04, 0.07), "GateRail", collider=False),
        lg.solid("StopLeft", (lo - centre, 0.05, 0), (0.08, 0.1, 2 * edge + 0.07), "Hazard", collider=False),
        lg.solid("StopRight", (hi - centre, 0.05, 0), (0.08, 0.1, 2 * edge + 0.07), "Hazard", collider=False),
    ])
    return comp, [path, rails]


def pit(root, name, z, x, width, depth, moving=None):
    """A dead zone: a dark gap in the track with warning edges; whatever log rolls in is gone.
    `moving` = (x1, speed, wait) makes it travel from x to x1 and back."""
    look = dressing("Pit", [
        lg.solid("Hole", (0, 0.012, 0), (width, 0.02, depth), "Pit", collider=False),
        lg.solid("EdgeNear", (0, 0.02, -depth / 2), (width, 0.03, 0.1), "Hazard", collider=False),
        lg.solid("EdgeFar", (0, 0.02, depth / 2), (width, 0.03, 0.1), "Hazard", collider=False),
    ], width, depth)
    comps = [
        lg.comp("DeadZone"),
        described("movingpit" if moving else "pit", f"{root}/{name}", run=f"{root}/{name}Path" if moving else None),
        # Shallow: a log rolling over the gap meets it, a log thrown over it does not.
        lg.box_collider((width, 0.35, depth), (0, 0.12, 0), trigger=True),
    ]
    extra = []
    if moving:
        comp, extra = travel(root, name, z, x, moving[0], width, depth, *moving[1:])
        comps.append(comp)
    return extra + [lg.obj(name, pos=on_track(x, z), rot=tilt(), tag="Pit", template=look, comps=comps)]


def verges(root):
    """Dead zones on the grass beside the rails: a log thrown off the track leaves play at once
    instead of holding the phase open until the stuck watcher gives up on it."""
    half = lg.TRACK_WIDTH / 2 + 0.3
    length = lg.TRACK_LENGTH + 4.0
    mid_z = lg.TRACK_START_Z + lg.TRACK_LENGTH / 2
    out = []
    for name, sx in (("VergeLeft", -1), ("VergeRight", 1)):
        out.append(lg.obj(name, pos=(sx * (half + 5.0), 0.5, mid_z), comps=[
            lg.comp("DeadZone"), lg.box_collider((10.0, 1.0, length), trigger=True)]))
    return out


# ---------------------------------------------------------------------------------------------
# layouts
# ---------------------------------------------------------------------------------------------


def mirrored(element):
    """The same element with left and right swapped."""
    kind = element[0]
    e = list(element)
    if kind in ("gate", "obstacle", "pusher", "pit"):
        e[2] = -e[2]
    elif kind == "moving":
        e[2], e[3] = -e[3], -e[2]
    elif kind in ("movingpit", "movingfire"):
        # The mirror image in time as well: it starts at the mirrored x0 and heads the other way.
        e[2], e[3] = -e[2], -e[3]
    return tuple(e)


# The moving hazards and the standing kind each is named after.
MOVING_HAZARDS = {"movingpit": "pit", "movingfire": "obstacle"}


def build(root, design, made=None):
    """The objects of one design, named by kind and order. `made(j, objects)`, when given, is
    told which objects element j of the design made."""
    out = []
    counts = {}
    for j, element in enumerate(design):
        before = len(out)
        kind = element[0]
        # A moving pit or block is numbered with the standing ones of its kind.
        family = MOVING_HAZARDS.get(kind, kind)
        k = counts.get(family, 0)
        counts[family] = k + 1
        name = f"{family.capitalize()}{k}"
        args = element[1:]
        if kind == "gate":
            z, x, width, base = args[:4]
            out += gate(root, name, z, x, width, base, cap=args[4] if len(args) > 4 else None)
        elif kind == "moving":
            z, x0, x1, width, base, speed = args[:6]
            out += gate(root, f"Moving{k}", z, x0, width, base, cap=args[6] if len(args) > 6 else None,
                        moving=(x0, x1, speed))
        elif kind == "obstacle":
            out += obstacle(root, name, *args)
        elif kind == "wall":
            out += wall(root, name, *args)
        elif kind == "pusher":
            out += pusher(root, name, *args)
        elif kind == "pit":
            out += pit(root, name, *args)
        elif kind == "movingpit":
            z, x0, x1, width, depth, speed = args[:6]
            out += pit(root, name, z, x0, width, depth, moving=(x1, speed, args[6] if len(args) > 6 else HAZARD_WAIT))
        elif kind == "movingfire":
            z, x0, x1, width, amount, speed = args[:6]
            out += obstacle(root, name, z, x0, width, amount,
                            moving=(x1, speed, args[6] if len(args) > 6 else HAZARD_WAIT))
        else:
            raise ValueError(f"unknown track element {kind!r}")
        if made:
            made(j, out[before:])
    return out + verges(root)


def design_for(index, level):
    """The design shown on variant `index`: a level lists one design per variant (its "designs");
    a shorter list is repeated, mirrored left to right on every other pass through it."""
    designs = level.get("designs") or level.get("track") or [[]]
    design = designs[index % len(designs)]
    if (index // len(designs)) % 2 == 1:
        design = [mirrored(e) for e in design]
    return [tuple(e) for e in design]


# While a level's scene is made (levelgen.py), where each track object came from: its path in the
# scene -> (design index, element index, mirrored). `validate` names the design element behind a
# problem in the generated scene from it.
ORIGINS = None


def phase1_elements(index, level):
    """Objects placed on variant `index` of the track for `level` (a dict from levels.py)."""
    root = f"LevelPhase1/Track{index:02d}"
    designs = level.get("designs") or level.get("track") or [[]]
    mirror = (index // len(designs)) % 2 == 1

    def made(j, objects):
        if ORIGINS is not None:
            for o in objects:
                ORIGINS[f"{root}/{o['name']}"] = (index % len(designs), j, mirror)
    return build(root, design_for(index, level), made)


def extra_files():
    """Templates, materials or scenes of the track elements, by path under content/."""
    return {f"materials/{name}.json": m for name, m in MATERIALS.items()}


# ---------------------------------------------------------------------------------------------
# fixtures
# ---------------------------------------------------------------------------------------------

FIXTURE_DIR = os.path.join(lg.ROOT, "tests", "fixtures", "track")

# Every variant of the fixture level: an X3 gate (base 3) across the whole track, then an X2 gate
# (base 3) across it too, so that each log shot reaches the stack as 3 x 2 = 6 logs once the
# rolls come out at 3 and 2 (the test picks such a seed).
GATE_PAIR = dict(number=1, logs=4, track=[[("gate", 7.0, 0.0, 5.6, 3), ("gate", 12.5, 0.0, 5.6, 3)]])


def strings_in(doc, found=None):
    """Every string value of a document (names of materials and meshes among them)."""
    found = set() if found is None else found
    if isinstance(doc, dict):
        for v in doc.values():
            strings_in(v, found)
    elif isinstance(doc, list):
        for v in doc:
            strings_in(v, found)
    elif isinstance(doc, str):
        found.add(doc)
    return found


def templates_named(doc, found=None):
    """Names of the templates a document copies or refers to."""
    found = set() if found is None else found
    if isinstance(doc, dict):
        t = doc.get("template")
        if isinstance(t, str):
            found.add(t)
        for v in doc.values():
            templates_named(v, found)
    elif isinstance(doc, list):
        for v in doc:
            templates_named(v, found)
    return found


# Rigidbody constraints: rotation about world y and z frozen, so a log can only roll about its own
# long axis (x) and always lies across the track.
ROLL_ONLY = (1 << 5) | (1 << 6)


def rolling_log(template):
    """The log template with logs that only roll. A gate's copies appear inside one another and
    spring apart when they start touching; free to turn, some end up lying along the slope and
    stop there, so the count reaching the stack would depend on that. The test counts the gates'
    work, not those tumbles."""
    log = json.loads(json.dumps(template))
    for c in log["components"]:
        if "Rigidbody" in c:
            c["Rigidbody"]["constraints"] = ROLL_ONLY
    return log


def fixture_outputs():
    """The content folder of the end-to-end test: one level scene, GatePair, and the templates and
    materials it uses. The scene is a shipped level's scene without the screens and scenery, and
    with the smallest plain item in every phase-two variant: the test looks at the track and the
    stack."""
    import screens
    import scenery
    scene = lg.level_scene(GATE_PAIR)
    decor = {o["name"] for o in screens.ui_objects(GATE_PAIR) + scenery.scenery_objects(GATE_PAIR)}
    scene["objects"] = [o for o in scene["objects"] if o["name"] not in decor]
    for o in scene["objects"]:
        if o["name"] == "LevelPhase2":
            name, points = lg.ITEM_SHAPES[0]
            o["children"] = [lg.item_variant(i, name, points) for i in range(len(lg.ITEM_SHAPES))]
    shipped = lg.outputs()
    files = {"scenes/GatePair.json": scene}
    for name in sorted(templates_named(scene)):
        files[f"templates/{name}.json"] = shipped[f"templates/{name}.json"]
    files["templates/Log.json"] = rolling_log(shipped["templates/Log.json"])
    # Every run makes Escape's pause menu from its template, whatever the level.
    files["templates/PauseMenu.json"] = shipped["templates/PauseMenu.json"]
    used = strings_in([files[k] for k in files])
    for rel, doc in shipped.items():
        if rel.startswith("materials/") and rel[len("materials/"):-len(".json")] in used:
            files[rel] = doc
    return files


def main():
    ap = argparse.ArgumentParser(description="Writes the track's end-to-end fixture content.")
    ap.add_argument("--check", action="store_true", help="fail when the fixture files differ")
    args = ap.parse_args()
    return lg.write_outputs(fixture_outputs(), FIXTURE_DIR, args.check, "tools/levelgen/track_elements.py")


if __name__ == "__main__":
    sys.exit(main())
