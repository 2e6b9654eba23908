#!/usr/bin/env python3
"""Writes Timberyard's level content: level scenes, the log and effect templates, materials and
level records, into content/. Run it after changing anything here:

    python3 tools/levelgen/levelgen.py            # writes into ./content
    python3 tools/levelgen/levelgen.py --check    # fails when content/ differs from what it would write

Sections:
    helpers      objects, transforms, components, meshes, colliders
    templates    the log, confetti bursts
    level parts  trucks, stacks, track, items, tower, cameras
    layouts      the phase-one track variants and the phase-two item variants
    levels       what each level sets; the catalogue
"""

import argparse
import json
import math
import os
import sys
import tempfile

# Run as a program, this file is "__main__"; the feature modules import it as "levelgen". Both
# names must be the one module, or the templates the feature modules register (the track
# elements' looks) land in a second copy's register and are never written.
if __name__ == "__main__":
    sys.modules.setdefault("levelgen", sys.modules["__main__"])

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

# Physics layers. Fresh logs (9) touch neither each other nor settled logs (8), so logs shot or
# cut at one spot do not burst apart; settled logs pile up.
LAYER_DEFAULT = 0
LAYER_LOG = 8
LAYER_FRESH_LOG = 9
LAYER_SENSOR = 10      # the tower's rising bonus sensor
LAYER_BONUS_LINE = 11  # the bonus lines it meets
LAYER_UI = 5

# ---------------------------------------------------------------------------------------------
# helpers
# ---------------------------------------------------------------------------------------------


def r(v, n=4):
    """Rounds numbers in nested lists so the files stay short and stable."""
    if isinstance(v, float):
        v = round(v, n)
        return 0.0 if v == 0 else v
    if isinstance(v, (list, tuple)):
        return [r(x, n) for x in v]
    return v


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, tag=None, layer=None,
        active=None, template=None):
    o = {}
    if template:
        o["template"] = template
    o["name"] = name
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = r(list(pos))
    if rot is not None:
        t["rotation"] = r(list(rot))
    if scale is not None:
        t["scale"] = r(list(scale))
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def comp(kind, **fields):
    return {kind: {k: r(v) for k, v in fields.items()}}


def mesh(kind="Box", material="Default"):
    return comp("MeshRenderer", mesh=kind, material=material)


def log_mesh(material="Bark", name="Mesh"):
    """A log's visible body as a child: the built-in mesh (1 across, 2 long along y) scaled to a
    log of LOG_RADIUS and LOG_LENGTH and laid along x, the axis the log's capsule uses."""
    return obj(name, rot=(0, 0, 90), scale=(2 * LOG_RADIUS, LOG_LENGTH / 2, 2 * LOG_RADIUS),
               comps=[mesh("Log", material)])


# What every level holds many times over (hundreds of log shapes: each item's preview and
# finished model, the stacks' slot markers; dozens of confetti bursts; the look of each gate and
# block) is a copy of a template written once, not written out in full wherever it stands: a
# level's file is then under half the size, and starts that much sooner.
SHARED_TEMPLATES = {}


def shared_template(name, doc):
    """Registers `doc` as the template `name` (written with the other outputs) and returns the name."""
    assert SHARED_TEMPLATES.setdefault(name, doc) == doc, f"two different templates named {name}"
    return name


def log_shape(name, pos, rot=None, material="Bark"):
    """An object shaped like a log (item previews, finished models, slot markers)."""
    template = f"LogShape{material}"
    shared_template(template, {"name": template, "children": [log_mesh(material)]})
    return obj(name, pos=pos, rot=rot, template=template)


def box_collider(size=(1, 1, 1), center=(0, 0, 0), trigger=False, enabled=True):
    c = {"size": r(list(size)), "center": r(list(center))}
    if trigger:
        c["isTrigger"] = True
    if not enabled:
        c["enabled"] = False
    return {"BoxCollider": c}


def solid(name, pos, size, material="Wood", rot=None, mesh_kind="Box", collider=True, layer=None):
    """A static block: a unit mesh scaled to `size`, with a matching collider."""
    comps = [mesh(mesh_kind, material)]
    if collider:
        comps.append(box_collider())
    return obj(name, pos=pos, rot=rot, scale=size, comps=comps, layer=layer)


def text(name, pos, value, size=1.0, color="#FFFFFF", rot=None, active=None):
    return obj(name, pos=pos, rot=rot, active=active,
               comps=[comp("TextLabel", text=value, fontSize=size, color=color, alignment="MiddleCenter")])


def particles(name, pos=(0, 0, 0), active=None, play_on_awake=False, **fields):
    f = {"playOnAwake": play_on_awake}
    f.update(fields)
    return obj(name, pos=pos, active=active, comps=[{"ParticleSystem": r(f)}])


def confetti_burst(name, count=60, pos=(0, 0, 0), active=None):
    """A burst of confetti, written out in full."""
    return particles(name, pos, active=active, duration=1.0, looping=False, startLifetime=[1.2, 2.0],
                     startSpeed=[4, 8], startSize=[0.08, 0.16],
                     startColor={"min": "#FF4060", "max": "#40C0FF"}, gravityModifier=0.8,
                     simulationSpace="World", bursts=[{"time": 0, "count": count}], rateOverTime=0,
                     shape="Cone", shapeAngle=35, shapeRadius=0.3)


def confetti_effect(name, pos=(0, 0, 0), count=60, active=None):
    """A burst of confetti (two on every item of every level): a copy of the burst's template."""
    template = shared_template(f"ConfettiBurst{count}", confetti_burst(f"ConfettiBurst{count}", count))
    return obj(name, pos=pos, active=active, template=template)


def fire_effect(name, active=None):
    return particles(name, active=active, play_on_awake=True, duration=1.0, looping=True,
                     startLifetime=[0.3, 0.6], startSpeed=[0.5, 1.2], startSize=[0.15, 0.3],
                     startColor={"min": "#FF5010", "max": "#FFC030"}, gravityModifier=-0.2,
                     simulationSpace="World", rateOverTime=40, shape="Sphere", shapeRadius=0.25,
                     sizeOverLifetimeEnd=0.1)


def controller(parameters, clips, states, transitions, default=None):
    c = {"parameters": parameters, "clips": clips, "states": states, "transitions": transitions}
    if default:
        c["defaultState"] = default
    return c


def trigger_clip(name, length, tracks):
    return {"name": name, "length": length, "tracks": tracks}


def scale_punch_track(path="", big=1.15, length=0.3):
    return {"path": path, "property": "scale", "keys": [[0, 1], [length * 0.4, big], [length, 1]]}


def look_rotation(direction):
    """Euler angles (degrees, z then x then y) of a rotation whose forward is `direction`."""
    x, y, z = direction
    yaw = math.degrees(math.atan2(x, z))
    pitch = -math.degrees(math.atan2(y, math.hypot(x, z)))
    return [pitch, yaw, 0.0]


# ---------------------------------------------------------------------------------------------
# materials
# ---------------------------------------------------------------------------------------------

MATERIALS = {
    "Wood": {"color": "#B07A48"},
    "Bark": {"color": "#8A5A32", "colors": {"_CutColor": "#EBC58E"}},
    "Grass": {"color": "#5DA84A"},
    "Track": {"color": "#C89D66"},
    "Rail": {"color": "#6F4B2E"},
    "TruckRed": {"color": "#E2483D"},
    "TruckBlue": {"color": "#3D7DE2"},
    "Cabin": {"color": "#F2F2F2"},
    "Tyre": {"color": "#303030"},
    "Stone": {"color": "#8D9196"},
    "Arrow": {"color": "#FFD23F", "shader": "Unlit"},
    "ArrowGlass": {"color": [1.0, 0.82, 0.25, 0.4], "renderMode": "Transparent", "shader": "Unlit"},
    "Marker": {"color": "#FFFFFF"},
    # The item's outline to fill: a pale wood, clear enough to read against the yard.
    "Preview": {"color": [1.0, 0.93, 0.8, 0.5], "renderMode": "Transparent", "shader": "Unlit"},
    "Platform": {"color": "#F4D35E"},
    "CounterPlate": {"color": "#22313F", "shader": "Unlit"},
    "BonusLine": {"color": "#FFFFFF", "shader": "Unlit"},
    "Eagle": {"color": "#F6AE2D"},
    "Bumper": {"color": "#EE964B"},
    "SkyGradient": {"shader": "Gradient", "colors": {"_Color1": "#5DA9E9", "_Color2": "#CDEBFF"}},
}

# ---------------------------------------------------------------------------------------------
# templates
# ---------------------------------------------------------------------------------------------

LOG_RADIUS = 0.15
LOG_LENGTH = 1.0


def log_template():
    """Every log of the game: a capsule lying along x so it rolls down the track."""
    build_clip = trigger_clip("build", 0.3, [scale_punch_track(big=1.2)])
    anim = controller(
        parameters=[{"name": "build", "type": "Trigger"}],
        clips=[build_clip],
        states=[{"name": "Idle"}, {"name": "Build", "clip": "build"}],
        transitions=[{"from": "*", "to": "Build", "conditions": [{"trigger": "build"}]}],
        default="Idle")
    return obj("Log", layer=LAYER_FRESH_LOG, comps=[
        comp("WoodPiece", speed=6.0, fireSpeed=1.2, littlePushPower=0.2, pushTime=1.0,
             fireEffect="Log/Fire", woodBuildingEffect="Log/BuildEffect"),
        # Logs only roll about their own length: copies born inside one another at a gate spring
        # apart without ending up lengthwise on the slope, where friction would hold them.
        comp("Rigidbody", mass=1.0, drag=0.05, angularDrag=0.3, constraints=96),
        comp("CapsuleCollider", radius=LOG_RADIUS, height=LOG_LENGTH, direction=0),
        {"Animator": {"controller": anim}},
        comp("BlobShadow", size=[LOG_LENGTH + 0.2, 2 * LOG_RADIUS + 0.3], drop=LOG_RADIUS, strength=0.55),
    ], children=[
        log_mesh("Bark"),
        fire_effect("Fire", active=False),
        particles("BuildEffect", active=False, play_on_awake=True, duration=1.0, looping=True,
                  startLifetime=[0.3, 0.5], startSpeed=[0.3, 0.8], startSize=[0.08, 0.14],
                  startColor={"min": "#FFFFFF", "max": "#FFE28A"}, rateOverTime=30,
                  shape="Sphere", shapeRadius=0.3, simulationSpace="World"),
    ])


def confetti_template():
    """The burst the tower leaves at each completed ring; it cleans itself up."""
    t = confetti_burst("Confetti", count=40)
    t["components"][0]["ParticleSystem"]["playOnAwake"] = True
    return t


# ---------------------------------------------------------------------------------------------
# level parts
# ---------------------------------------------------------------------------------------------

# The course, along +z. Truck 1 stands at the top of the track; the track slopes down into the
# gathering stack; truck 2 stands behind that stack and shoots across the yard at the item, which
# later rides up on the tower.
TRACK_START_Z = 1.0
TRACK_LENGTH = 18.0
TRACK_WIDTH = 6.0
TRACK_DROP = 5.4                  # metres the track falls over its length: steep enough that logs run
                                  # down it briskly
TRACK_TOP_Y = 5.8
STACK_Z = TRACK_START_Z + TRACK_LENGTH + 1.6
TRUCK2_Z = STACK_Z + 2.6
ITEM_Z = TRUCK2_Z + 6.0
SHOT_DIRECTION = (0.0, 0.62, 1.0)  # arrow2's forward: up and ahead
GATHER_COLUMNS, GATHER_ROWS = 5, 6  # the gathering pile's ring: 30 logs


def track_pitch():
    return math.degrees(math.atan2(TRACK_DROP, TRACK_LENGTH))


def track_y_at(z):
    return TRACK_TOP_Y - (z - TRACK_START_Z) * TRACK_DROP / TRACK_LENGTH


def truck(name, pos, body_mat, counter_value, params, states, transitions, clips, creation_name,
          arrow_name, arrow_rot, counter_name, nozzle=None, counter_pos=(0, 2.6, 0), counter_size=0.9,
          counter_facing=0.0):
    """A truck with its creation point and arrow. `nozzle` (local position) makes the arrow an
    aiming nozzle there instead: it points along its own forward, which rests straight down over
    the track, and the creation point sits at its tip."""
    anim = controller(parameters=params, clips=clips, states=states, transitions=transitions, default="Idle")
    if nozzle:
        # The chute points straight down (its forward); the pointer runs from it down the track
        # and swings to the side the chute throws to, as far as the logs go at the first row.
        pointer = math.degrees(math.atan2(POINTER_DROP, POINTER_REACH))
        length = math.hypot(POINTER_DROP, POINTER_REACH)
        # The chute and the pointer's shaft hang between phase one's camera and the first rows:
        # see-through, so the signs and counts behind them still read.
        arrow = obj(arrow_name, pos=nozzle, rot=arrow_rot, children=[
            solid("Chute", (0, 0, 0.35), (0.3, 0.3, 0.7), "ArrowGlass", collider=False),
            solid("Shaft", (0, POINTER_REACH / 2, POINTER_DROP / 2), (0.12, length, 0.12), "ArrowGlass",
                  collider=False, rot=(pointer, 0, 0)),
            solid("Head", (0, POINTER_REACH, POINTER_DROP), (0.42, 0.42, 0.12), "Arrow", collider=False,
                  rot=(pointer, 0, 45)),
        ])
        creation = obj(creation_name, pos=(nozzle[0], nozzle[1] - 0.9, nozzle[2]))
    else:
        arrow = obj(arrow_name, pos=(0, 1.2, 1.4), rot=arrow_rot, children=[
            solid("Shaft", (0, 0, 0.9), (0.12, 0.04, 1.6), "Arrow", collider=False),
            solid("Head", (0, 0, 1.8), (0.4, 0.04, 0.4), "Arrow", collider=False, rot=(0, 45, 0)),
        ])
        creation = obj(creation_name, pos=(0, 1.6, 1.5))
    return obj(name, pos=pos, comps=[{"Animator": {"controller": anim}},
                                     comp("BlobShadow", size=[2.1, 3.0], strength=0.5)], children=[
        solid("Body", (0, 0.55, 0), (1.6, 0.8, 2.4), body_mat, collider=False),
        solid("Cab", (0, 1.15, -0.8), (1.4, 0.7, 0.8), "Cabin", collider=False),
        solid("Bed", (0, 1.0, 0.4), (1.5, 0.15, 1.6), "Wood", collider=False),
        solid("WheelFL", (-0.8, 0.25, 0.8), (0.5, 0.1, 0.5), "Tyre", mesh_kind="Cylinder", collider=False,
              rot=(0, 0, 90)),
        solid("WheelFR", (0.8, 0.25, 0.8), (0.5, 0.1, 0.5), "Tyre", mesh_kind="Cylinder", collider=False,
              rot=(0, 0, 90)),
        solid("WheelBL", (-0.8, 0.25, -0.8), (0.5, 0.1, 0.5), "Tyre", mesh_kind="Cylinder", collider=False,
              rot=(0, 0, 90)),
        solid("WheelBR", (0.8, 0.25, -0.8), (0.5, 0.1, 0.5), "Tyre", mesh_kind="Cylinder", collider=False,
              rot=(0, 0, 90)),
        creation,
        arrow,
        counter(counter_name, counter_pos, counter_value, counter_size, counter_facing),
    ])


def counter(name, pos, value, size, facing):
    """A truck's log count: white figures on a dark plate (the cabs are white), leaning back
    `facing` degrees to face the camera that reads it. The plate is the label's child, so it
    shows, hides and shrinks with the number."""
    label = text(name, pos, value, size=size, color="#FFFFFF", rot=(facing, 0, 0))
    label["children"] = [solid("Plate", (0, 0, 0.04), (size * 1.9, size * 1.05, 0.04), "CounterPlate",
                               collider=False)]
    return label


# Where the aiming chute of truck one hangs (truck space): out in front, high over the top of the
# track, so a log thrown to the side at the chute's limit lands in a side lane (x about +-2).
NOZZLE = (0, 5.6, 3.2)
# Its pointer's head (in the chute's own axes: down the track, and down): the line from the chute
# through it meets the first row where the logs do, about 3.5 x sin(turn) to the side.
POINTER_REACH = 2.0
POINTER_DROP = 1.4


def trucks(aiming, chute=True):
    arrow_rest = look_rotation(SHOT_DIRECTION)
    # An arrow turns about its own up axis and a turn stands only while the arrow's rotation keeps
    # a quaternion x above 0.67: it must rest a quarter turn about x, pointing straight down. Truck
    # one's nozzle does, over the track, so a turn throws the logs to one side or the other of it.
    # Truck two's arrow keeps pointing at the item (it is never turned there, and could not point
    # across the yard from that rest).
    arrow1_rest = [90.0, 0.0, 0.0] if aiming else arrow_rest
    if aiming and not chute:
        arrow_rest = arrow1_rest  # both arrows rest a quarter turn about x, pointing down
    truck1_clips = [trigger_clip("open", 0.3, [scale_punch_track("Bed", 1.25)])]
    t1 = truck("Truck1", (0, TRACK_TOP_Y - 0.3, -1.2), "TruckRed", "10",
               params=[{"name": "open", "type": "Trigger"}],
               states=[{"name": "Idle"}, {"name": "Open", "clip": "open"}],
               transitions=[{"from": "*", "to": "Open", "conditions": [{"trigger": "open"}]}],
               clips=truck1_clips, creation_name="CreationPoint1", arrow_name="Arrow1",
               arrow_rot=arrow1_rest, counter_name="Counter1", nozzle=NOZZLE if aiming and chute else None,
               counter_pos=(0, 2.3, -0.5), counter_size=0.46, counter_facing=COUNTER1_FACING)
    truck2_clips = [trigger_clip("ready", 0.4, [scale_punch_track("", 1.1, 0.4)]),
                    trigger_clip("open", 0.3, [scale_punch_track("Bed", 1.25)])]
    t2 = truck("Truck2", (0, 0, TRUCK2_Z), "TruckBlue", "0",
               params=[{"name": "ready", "type": "Trigger"}, {"name": "open", "type": "Trigger"}],
               states=[{"name": "Idle"}, {"name": "Ready", "clip": "ready"}, {"name": "Open", "clip": "open"}],
               transitions=[{"from": "*", "to": "Ready", "conditions": [{"trigger": "ready"}]},
                            {"from": "*", "to": "Open", "conditions": [{"trigger": "open"}]}],
               clips=truck2_clips, creation_name="CreationPoint2", arrow_name="Arrow2",
               arrow_rot=arrow_rest, counter_name="Counter2",
               # Just over the cab, whole at the foot of the view of phase two and clear of the
               # item beyond; it leans back to face both that camera and phase one's.
               counter_pos=(0, 1.95, -0.8), counter_size=0.36, counter_facing=32.0)
    t2["children"].append(confetti_effect("StackEffect", (0, 2.0, 0), count=12))
    return t1, t2


def stack(name, pos, slots=4, columns=1, enabled=True, trigger_size=(6.4, 2.5, 2.6), trigger_center=(0, 0.8, -0.6)):
    """Slots in `columns` rows along z, `slots` a row, logs lying along x; rings rise by heightStep."""
    children = []
    for c in range(columns):
        x = (c - (columns - 1) / 2.0) * (LOG_LENGTH + 0.1)
        for i in range(slots):
            z = (i - (slots - 1) / 2.0) * (2 * LOG_RADIUS + 0.05)
            children.append(log_shape(f"Slot{c * slots + i}", (x, 0.2, z), material="Marker"))
    return obj(name, pos=pos, comps=[
        comp("WoodStack", heightStep=0.32, initialNumber=0, myCollider=name),
        box_collider(trigger_size, trigger_center, trigger=True, enabled=enabled),
    ], children=children)


def track_base():
    """The slope, its rails and the yard floor."""
    pitch = track_pitch()
    mid_z = TRACK_START_Z + TRACK_LENGTH / 2
    mid_y = (track_y_at(TRACK_START_Z) + track_y_at(TRACK_START_Z + TRACK_LENGTH)) / 2
    length = math.hypot(TRACK_LENGTH, TRACK_DROP)
    parts = [
        solid("Ground", (0, -0.5, 15), (60, 1, 80), "Grass"),
        solid("Slope", (0, mid_y - 0.25, mid_z), (TRACK_WIDTH, 0.5, length), "Track", rot=(pitch, 0, 0)),
        solid("RailLeft", (-TRACK_WIDTH / 2 - 0.15, mid_y + 0.35, mid_z), (0.3, 0.9, length), "Rail",
              rot=(pitch, 0, 0)),
        solid("RailRight", (TRACK_WIDTH / 2 + 0.15, mid_y + 0.35, mid_z), (0.3, 0.9, length), "Rail",
              rot=(pitch, 0, 0)),
        solid("Platform", (0, TRACK_TOP_Y - 0.8, -1.4), (TRACK_WIDTH, 1.0, 4.4), "Stone"),
        # A low pen around the gathering stack keeps rolling logs in its trigger.
        solid("PenLeft", (-TRACK_WIDTH / 2 - 0.15, 0.35, STACK_Z), (0.3, 0.7, 3.4), "Rail"),
        solid("PenRight", (TRACK_WIDTH / 2 + 0.15, 0.35, STACK_Z), (0.3, 0.7, 3.4), "Rail"),
        solid("PenBack", (0, 0.35, STACK_Z + 1.55), (TRACK_WIDTH + 0.6, 0.7, 0.3), "Rail"),
    ]
    return obj("Track", children=parts)


def phase1_variant(index, level):
    """Layout variant `index` of the phase-one track for `level` (a dict of the level's settings):
    what the track elements module places there (gates, obstacles, walls, pushers, dead zones)."""
    import track_elements
    return obj(f"Track{index:02d}", active=False, children=track_elements.phase1_elements(index, level))


# Item shapes: each a list of reference points (position, yaw in degrees) around the item origin.
def shape_cabin(rows, width=1.6, depth=1.6):
    pts = []
    for row in range(rows):
        y = 0.2 + row * 0.32
        if row % 2 == 0:
            pts += [((0, y, -depth / 2), 0), ((0, y, depth / 2), 0)]
        else:
            pts += [((-width / 2, y, 0), 90), ((width / 2, y, 0), 90)]
    return pts


# Long items fold into rows of at most six logs, so every item fits the same compact yard and the
# camera of phase two can come close enough for each to read.
ROW_MAX = 6


def rows_of(n):
    rows = -(-n // ROW_MAX)
    return [n // rows + (1 if r < n % rows else 0) for r in range(rows)]


def shape_raft(n):
    """Rafts of logs lying side by side; more than six make a second raft beside the first."""
    pts, rows = [], rows_of(n)
    for r, count in enumerate(rows):
        x = (r - (len(rows) - 1) / 2) * (LOG_LENGTH + 0.1)
        pts += [((x, 0.2, (i - (count - 1) / 2) * 0.32), 0) for i in range(count)]
    return pts


def shape_pyramid(base):
    pts = []
    row = 0
    while base - row > 0:
        n = base - row
        for i in range(n):
            pts.append((((i - (n - 1) / 2) * 0.0, 0.2 + row * 0.28, (i - (n - 1) / 2) * 0.32), 0))
        row += 1
    return pts


def shape_fence(n):
    """Rails side by side across the yard; more than six make a second fence behind."""
    pts, rows = [], rows_of(n)
    for r, count in enumerate(rows):
        z = (r - (len(rows) - 1) / 2) * 1.2
        pts += [(((i - (count - 1) / 2) * 0.35, 0.55, z), 90) for i in range(count)]
    return pts


def shape_tower(levels):
    pts = []
    for lv in range(levels):
        y = 0.2 + lv * 0.32
        if lv % 2 == 0:
            pts += [((0, y, -0.3), 0), ((0, y, 0.3), 0)]
        else:
            pts += [((-0.3, y, 0), 90), ((0.3, y, 0), 90)]
    return pts


def shape_star(n):
    return [((0, 0.2 + 0.05 * i, 0), i * 180.0 / n) for i in range(n)]


ITEM_SHAPES = [
    ("Raft", shape_raft(5)),
    ("Cabin", shape_cabin(3)),
    ("Fence", shape_fence(6)),
    ("Pyramid", shape_pyramid(3)),
    ("Tower", shape_tower(4)),
    ("Star", shape_star(6)),
    ("BigRaft", shape_raft(8)),
    ("Hut", shape_cabin(4)),
    ("LongFence", shape_fence(9)),
    ("BigPyramid", shape_pyramid(4)),
    ("TallTower", shape_tower(5)),
    ("BigStar", shape_star(9)),
    ("Lodge", shape_cabin(6)),
    ("Dock", shape_raft(12)),
    ("Keep", shape_tower(7)),
    ("Wall", shape_fence(12)),
    ("Mound", shape_pyramid(5)),
    ("Manor", shape_cabin(8)),
]


def item_variant(index, name, points):
    refs, preview, real = [], [], []
    for k, ((x, y, z), yaw) in enumerate(points):
        refs.append(obj(f"Ref{k}", pos=(x, y, z), rot=(0, yaw, 0)))
        preview.append(log_shape(f"Ghost{k}", (x, y, z), (0, yaw, 0), "Preview"))
        real.append(log_shape(f"Log{k}", (x, y, z), (0, yaw, 0), "Bark"))
    own = f"{name}{index:02d}"
    root = f"LevelPhase2/{own}"  # paths run from the scene's root objects
    return obj(own, active=False, comps=[
        comp("Item", bulkAmount=1, logsParent=f"{root}/References", transparentModel=f"{root}/Preview",
             realModel=f"{root}/Finished", confittiEffect=[f"{root}/ConfettiLeft", f"{root}/ConfettiRight"]),
        box_collider((4.0, 3.0, 4.5), (0, 1.0, -0.4), trigger=True),
    ], children=[
        obj("References", children=refs),
        obj("Preview", children=preview),
        obj("Finished", children=real),
        confetti_effect("ConfettiLeft", (-1.5, 0.5, 0)),
        confetti_effect("ConfettiRight", (1.5, 0.5, 0)),
    ])


# The tower is a log crib: each ring of eight slots is four courses of two logs, crossing course
# by course, a quarter unit apart. A ring thus fills exactly the one unit the tower stacks its
# rings apart, and the platform (which rises an eighth of a ring with every log) rests on the top
# course instead of floating above a see-through wreath.
TOWER_COURSES = 4
TOWER_COURSE_RISE = 1.0 / TOWER_COURSES
TOWER_HALF_WIDTH = 0.38    # the crib's logs lie this far out from its axis
TOWER_TRIGGER_HEIGHT = 400.0  # above any tower a level can build (some 70 units at most)
BONUS_LINE_Z = -1.0        # in front of the crib, clear of the item riding on it
BONUS_LINE_HALF = 0.85
BONUS_LABEL_X = 1.15


def tower_slots():
    slots = []
    for course in range(TOWER_COURSES):
        # The first log's top meets the platform once its course is complete: 0.1 + 0.15 = 0.25.
        y = 0.1 + course * TOWER_COURSE_RISE
        for side in (-1, 1):
            if course % 2 == 0:
                pos, yaw = (0, y, side * TOWER_HALF_WIDTH), 0
            else:
                pos, yaw = (side * TOWER_HALF_WIDTH, y, 0), 90
            slots.append(log_shape(f"Slot{len(slots)}", pos, (0, yaw, 0), "Marker"))
    return slots


def final_tower(bonus_heights):
    z, half, lx = BONUS_LINE_Z, BONUS_LINE_HALF, BONUS_LABEL_X
    lines = []
    for k, h in enumerate(bonus_heights):
        base = f"Tower/BonusLines/Line{k}"
        lines.append(obj(f"Line{k}", pos=(0, h, 0), layer=LAYER_BONUS_LINE, comps=[
            comp("BonusLine", confitti=f"{base}/Confetti", xText=f"{base}/Label",
                 leftEagle=f"{base}/LeftEagle", rightEagle=f"{base}/RightEagle"),
            box_collider((3.0, 0.2, 3.0), trigger=True),
            comp("LineRenderer", points=[[-half, 0, z], [half, 0, z]], startWidth=0.06, endWidth=0.06,
                 startColor="#FFFFFF", endColor="#FFFFFF"),
        ], children=[
            # Beside the line's end, inside the tower camera's view however far it backs away.
            text("Label", (lx, 0.1, z), "X", size=0.35, color="#FFFFFF"),
            confetti_effect("Confetti", (0, 0, z), count=30, active=False),
            solid("LeftEagle", (-lx, 0.5, z), (0.5, 0.3, 0.1), "Eagle", collider=False),
            solid("RightEagle", (lx, 0.5, z), (0.5, 0.3, 0.1), "Eagle", collider=False),
        ]))
        for child in lines[-1]["children"]:
            if child["name"] in ("LeftEagle", "RightEagle"):
                child["active"] = False
    return obj("Tower", pos=(0, 0, ITEM_Z), comps=[
        comp("FinalTower", logsParent="Tower/Slots", bottomGround="Tower/BottomGround",
             fakeWoodCreationPoint="Tower/BottomGround/FakeLogs", confitti={"template": "Confetti"},
             bonusLinesparent="Tower/BonusLines", skyBoxMat="SkyGradient",
             startSkyColor="#5DA9E9", EndSkyCOlor="#FF9E6B"),
        # From the ground to far above any tower: truck two's logs come in low, and the tower's
        # own logs appear at its top and are caught there, so they land at once.
        box_collider((4.2, TOWER_TRIGGER_HEIGHT, 4.6), (0, TOWER_TRIGGER_HEIGHT / 2 - 1.0, -0.4), trigger=True),
    ], children=[
        obj("Slots", children=tower_slots()),
        obj("BottomGround", children=[
            solid("Disc", (0, 0.05, 0), (1.5, 0.05, 1.5), "Platform", mesh_kind="Cylinder", collider=False),
            obj("Sensor", tag="BonusSensor", layer=LAYER_SENSOR, comps=[
                # Two bodiless triggers never meet: the sensor carries a kinematic body.
                comp("Rigidbody", isKinematic=True, useGravity=False),
                box_collider((0.4, 0.1, 0.4), trigger=True),
            ]),
            # Rides with the platform: the tower's own logs drop in just in front of its top.
            obj("FakeLogs", pos=(0, 0.6, -0.9)),
        ]),
        obj("BonusLines", children=lines),
    ])


# Phase two looks over truck two's bed at the item: the truck and its counter at the foot of the
# screen, the logs flying up the middle and the item large in the centre, below the HUD's
# counters; the widest item, 4 units across, still keeps a margin at the sides.
CAM2_POS = (0, 7.0, 14.5)
CAM2_LOOK = (0, 0.8, ITEM_Z)
CAM2_FOV = 24
# Phase three keeps the platform a little below the middle of the screen, the item riding on it
# in full under the height and best counters; each bonus line backs the camera off by 5.
CAM3_OFFSET = (0, 6.0, -11.0)
CAM3_AIM_ABOVE = 1.3
CAM3_FOV = 50
# Phase one's camera: behind and above truck one, looking down the length of the track, so the
# near rows fill the screen's width (the slope's top some three quarters of it at 9:16), the far
# rows and the gathering pen are still read large, and truck two and the yard stand small at the
# top, between the HUD's corner pills. It stays put while truck one shoots: every row is in view
# the whole time the player steers or aims.
CAM1_POS = (0, TRACK_TOP_Y + 18.2, -11.0)
CAM1_LOOK = (0, -1.0, 12.0)
CAM1_FOV = 33
# How far signs and counters lean back from upright to face that camera (degrees, about x): a
# gate's sign far down the track, and truck one's counter right under it.
SIGN_FACING = 39.0
COUNTER1_FACING = 58.0


def cameras():
    # Phase one looks down the track from behind truck 1; phase two over truck 2 at the item;
    # phase three follows the rising platform (its offset z is eased back by the bonus lines).
    cam1_pos, cam1_look = CAM1_POS, CAM1_LOOK
    cam2_pos, cam2_look = CAM2_POS, CAM2_LOOK
    return [
        obj("CamPhase1", pos=cam1_pos, rot=look_rotation([b - a for a, b in zip(cam1_pos, cam1_look)]),
            comps=[comp("VirtualCamera", fieldOfView=CAM1_FOV)]),
        obj("CamPhase2", pos=cam2_pos, rot=look_rotation([b - a for a, b in zip(cam2_pos, cam2_look)]),
            active=False, comps=[comp("VirtualCamera", fieldOfView=CAM2_FOV)]),
        obj("CamPhase3", pos=(0, CAM3_OFFSET[1], ITEM_Z + CAM3_OFFSET[2]), active=False, comps=[
            comp("VirtualCamera", fieldOfView=CAM3_FOV, lookAtOffset=[0, CAM3_AIM_ABOVE, 0]),
            comp("Transposer", followOffset=list(CAM3_OFFSET), bindingMode="WorldSpace"),
        ]),
        obj("MainCamera", pos=cam1_pos, comps=[comp("Camera", fieldOfView=CAM1_FOV, farClipPlane=400),
                                               comp("CameraRig")]),
    ]


# ---------------------------------------------------------------------------------------------
# levels
# ---------------------------------------------------------------------------------------------

def phase2_variants(level):
    """The item variants: the shapes above, where the building module may put its own."""
    import building_items
    # A level may name the items it builds (`items`, in turn over the variants): items of about
    # one size make the logs a level asks for a matter of its design rather than of the draw.
    shapes = dict(ITEM_SHAPES)
    chosen = level.get("items")
    order = [(n, shapes[n]) for n in chosen] if chosen else ITEM_SHAPES
    variants = [item_variant(i, *order[i % len(order)]) for i in range(len(ITEM_SHAPES))]
    for index, variant in building_items.phase2_overrides(level).items():
        variants[index] = variant
    return variants


# The truck's reach across the track: its wheels stay on the platform and it stays on screen.
TRUCK_MAX_X = 2.2
SWIPE_PX = 540         # a finger's sweep across the portrait screen
FIXED_STEP = 0.02      # the physics step the drag input moves the truck in
ARROW_REACH = 37.0     # degrees an aiming arrow turns either way from its rest before it stops


def movement_speed(level):
    """Truck travel per pixel per second: one sweep across the screen carries the truck from one
    bound to the other, unless the level sets its own."""
    span = level.get("maxX", TRUCK_MAX_X) - level.get("minX", -TRUCK_MAX_X)
    return level.get("movementSpeed", span / (SWIPE_PX * FIXED_STEP))


def rotation_speed(level):
    """Arrow turn per pixel per second: one sweep turns the arrow from one limit to the other."""
    return level.get("rotationSpeed", 2 * ARROW_REACH / (SWIPE_PX * FIXED_STEP))


def level_scene(level):
    """A level scene from its settings (see levels.py): number, logs, aiming, bonus_heights, ..."""
    import answers
    import scenery
    import screens
    aiming = level.get("aiming", False)
    logs = level.get("logs", 10)
    bonus_heights = level.get("bonus_heights", (0.9, 3.0, 6.0))
    t1, t2 = trucks(aiming, level.get("chute", True))
    phase1 = obj("LevelPhase1", tag="LevelPhase1", children=[phase1_variant(i, level) for i in range(18)])
    phase2 = obj("LevelPhase2", tag="LevelPhase2", pos=(0, 0, ITEM_Z), children=phase2_variants(level))
    objects = [
        obj("Sun", rot=(50, -30, 0), comps=[comp("Light", color="#FFF4E0", intensity=0.85,
                                                 ambientSky="#6F8BA8", ambientGround="#5A4C3C")]),
        obj("Sky", comps=[comp("Skybox", material="SkyGradient")]),
        obj("GameManager", comps=[comp("GameManager", camPhase1="CamPhase1", camPhase2="CamPhase2",
                                       camPhase3="CamPhase3")]),
        obj("PlayerManager", comps=[comp(
            "PlayerManager", gamePlayControlIsAiming=aiming, movementSpeed=movement_speed(level),
            maxX=level.get("maxX", TRUCK_MAX_X), minX=level.get("minX", -TRUCK_MAX_X),
            initialNumberOfWoodPieces=logs, rotationSpeed=rotation_speed(level),
            shootingPower=level.get("shootingPower", 6.5), creationRate=level.get("creationRate", 0.5),
            woodTemplate={"template": "Log"}, woodParent="Logs", woodCreationPoint="Truck1/CreationPoint1",
            arrow="Truck1/Arrow1", woodCreationPoint2="Truck2/CreationPoint2", arrow2="Truck2/Arrow2",
            firstStack="FirstStack", secondStack="SecondStack", truck1="Truck1", truck2="Truck2",
            truckCounterLogText1={"object": "Truck1/Counter1", "component": "TextLabel"},
            truckCounterLogText2={"object": "Truck2/Counter2", "component": "TextLabel"},
            secondTruckEffect=[{"object": "Truck2/StackEffect", "component": "ParticleSystem"}])]),
        obj("TouchArea", comps=[comp("InputManager")]),
        obj("Logs"),
        t1, t2,
        stack("FirstStack", (-2.0, TRACK_TOP_Y - 0.3, -2.6), slots=4, enabled=False),
        # The gathering pile spreads over the pen: five columns of six keep even the best runs
        # (some 200 logs) under three units high, below the HUD in the view down the track.
        stack("SecondStack", (0, 0, STACK_Z), slots=GATHER_ROWS, columns=GATHER_COLUMNS),
        track_base(),
        phase1,
        phase2,
        final_tower(list(bonus_heights)),
    ] + cameras() + screens.ui_objects(level) + scenery.scenery_objects(level) + answers.answer_objects(level)
    import looks
    return looks.dress({
        "settings": {
            "gravity": [0, -9.81, 0],
            "fixedDeltaTime": 0.02,
            "cameraBlendTime": 1.5,
            "ignoreLayerCollisions": [[LAYER_FRESH_LOG, LAYER_FRESH_LOG], [LAYER_FRESH_LOG, LAYER_LOG],
                                      [LAYER_SENSOR, LAYER_LOG], [LAYER_SENSOR, LAYER_FRESH_LOG],
                                      [LAYER_SENSOR, LAYER_DEFAULT], [LAYER_BONUS_LINE, LAYER_LOG],
                                      [LAYER_BONUS_LINE, LAYER_FRESH_LOG]],
        },
        "objects": objects,
    }, level)


def splash_scene(level_names):
    """The first scene of the app: the lasting managers (progress with the level catalogue, audio,
    haptics), and the loading bar the splash manager fills while the current level loads."""
    return {
        "objects": [
            obj("GameData", comps=[
                comp("GameData", PLAYER_DATA_FILE_NAME="/player.xr", playerDataInstance={"resetLevelIndex": 0}),
                comp("LevelManager", levels=list(level_names)),
            ]),
            obj("AudioManager", comps=[comp(
                "AudioManager", winSfx={"clip": "win"}, bgMusic="music", gateSfx={"clip": "gate"},
                puffSfx={"clip": "puff"}, burstSfx={"clip": "burst"}, bonusSfx={"clip": "bonus"},
                itemSfx={"clip": "item"},
                sfxAudioSrc="AudioManager/Sfx", bgAudioSrc="AudioManager/Music")], children=[
                obj("Music", comps=[comp("AudioSource", loop=True, playOnAwake=False, volume=0.6)]),
                obj("Sfx", comps=[comp("AudioSource", playOnAwake=False)]),
            ]),
            obj("HapticManager", comps=[comp("HapticManager")]),
            obj("SplashScreen", comps=[comp("SplashManager", loadingBar="SplashScreen/LoadingBar")], children=[
                obj("LoadingBar", comps=[comp("Image", color=[1, 0.8, 0.2, 1], type="Filled",
                                              fillMethod="Horizontal", fillAmount=0)]),
            ]),
            obj("Sky", comps=[comp("Skybox", material="SkyGradient")]),
            obj("MainCamera", pos=(0, 1, -6), comps=[comp("Camera", fieldOfView=50)]),
            text("Title", (0, 1.4, 0), "TIMBERYARD", size=0.36, color="#FFFFFF"),
            log_shape("TitleLog", (0, 0.4, 0), (0, 20, 0)),
        ],
    }


def origins_of(name, made):
    """The side file of a level's scene: for each track object, the design element that made it,
    as `validate` prints it after a problem found in the scene."""
    source = f"tools/levelgen/designs/{name}.json"
    return {"objects": {path: f"{source}: /designs/{d}/{e}" + (" (mirrored)" if mirror else "")
                        for path, (d, e, mirror) in sorted(made.items())}}


def outputs():
    """Every file this generator owns, by path under content/."""
    import building_items
    import levels
    import looks
    import pause_menu
    import scenery
    import screens
    import track_elements
    files = {}
    for name, level in levels.LEVELS.items():
        track_elements.ORIGINS = {}
        files[f"scenes/{name}.json"] = level_scene(level)
        files[f"scenes/{name}.origins"] = origins_of(name, track_elements.ORIGINS)
        track_elements.ORIGINS = None
        files[f"levels/{name}.json"] = {"sceneName": name}
    files["scenes/Splash.json"] = splash_scene(levels.LEVELS.keys())
    files["templates/Log.json"] = log_template()
    files["templates/Confetti.json"] = confetti_template()
    for name, m in MATERIALS.items():
        files[f"materials/{name}.json"] = m
    # Feature modules add their own templates, materials and scenes.
    for module in (track_elements, building_items, scenery, screens, pause_menu, looks):
        files.update(module.extra_files())
    files.update({f"templates/{name}.json": doc for name, doc in SHARED_TEMPLATES.items()})
    return files


def write_atomically(path, text):
    """Replaces PATH with TEXT in one step (a temporary file beside it, renamed over it): a game
    playing the content meanwhile reads the old file or the new one, never half of one."""
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=os.path.basename(path) + ".", suffix=".tmp")
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def write_outputs(files, root, check, what="tools/levelgen"):
    """Writes each {path under root: document} whose text changed; with check, writes nothing and
    returns 1 when any differs (naming them), else 0."""
    stale = []
    for rel, doc in sorted(files.items()):
        path = os.path.join(root, rel)
        text_out = json.dumps(doc, indent=1) + "\n"
        old = open(path).read() if os.path.exists(path) else None
        if old == text_out:
            continue
        if check:
            stale.append(rel)
            continue
        write_atomically(path, text_out)
        print(f"wrote {os.path.relpath(path, ROOT)}")
    if stale:
        print(f"content differs from {what}: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", default=os.path.join(ROOT, "content"))
    ap.add_argument("--check", action="store_true", help="fail when the content differs")
    args = ap.parse_args()
    return write_outputs(outputs(), args.content, args.check)


if __name__ == "__main__":
    sys.exit(main())
