"""Phase-two variants of the building module (hidden items, hand-built items), replacing the plain
item variant at their index, and the scenes and templates that show them on their own.

Sections:
    hidden item    a treasure chest buried under a mound, rising a step per log; coloured balls
                   fly in around it and turn white
    hand           the hand template: palm, fingers and thumb, open and closing animations
    hand-built     an item the hand builds by itself, started by its own animation
    scenes         HiddenItem (a level whose item area is a hidden item) and HandBuild
"""

import math

# Variant indices that become hidden items in every level. Levels 1 to 3 use phase-two variants 0
# and 1 only (the phase-two index is drawn below a phase-one index of at most 2), so these never
# change them; later levels meet a hidden item now and then.
HIDDEN_INDICES = (2, 7, 13)

# ---------------------------------------------------------------------------------------------
# hidden item
# ---------------------------------------------------------------------------------------------

HIDDEN_RISE = 1.3       # local units the chest rises over all its steps
PIECE_COLOURS = ("TruckRed", "Eagle", "TruckBlue", "Bumper", "Grass")
PIECE_SIZE = 0.45


def hidden_steps(level):
    """Logs that complete the hidden item of `level`: about half of truck 1's supply, so a level
    that loses few logs on the track reaches it."""
    return level.get("hidden_steps", max(3, level.get("logs", 10) // 2))


def piece_controller():
    """A piece waits, punches its scale on "build" and, at the end of that, freezes and whitens."""
    import levelgen as g
    s = PIECE_SIZE
    build = {"name": "build", "length": 0.5,
             "tracks": [{"path": "", "property": "scale",
                         "keys": [[0, s], [0.18, s * 1.45], [0.42, s]]}],
             "events": [{"time": 0.48, "component": "LogItemBuildingPiece", "method": "DisableAnimator"}]}
    return g.controller(parameters=[{"name": "build", "type": "Trigger"}], clips=[build],
                        states=[{"name": "Idle"}, {"name": "Build", "clip": "build"}],
                        transitions=[{"from": "Idle", "to": "Build", "conditions": [{"trigger": "build"}]}],
                        default="Idle")


def building_pieces(root_path, root_world, count=10, radius=2.0, speed=3.0):
    """Balls that fly in from high around the item and settle in a ring on the ground."""
    import levelgen as g
    pieces = []
    for k in range(count):
        a = 2 * math.pi * k / count
        rest = (radius * math.sin(a), PIECE_SIZE / 2, radius * math.cos(a) - 0.4)
        # Each comes from further out and higher up, a little later than the one before.
        start = (rest[0] * 2.2, 5.0 + 0.35 * k, rest[2] * 2.2 + 1.0)
        name = f"Ball{k}"
        path = f"{root_path}/Pieces/{name}"
        destination = [root_world[i] + rest[i] for i in range(3)]
        pieces.append(g.obj(name, pos=start, scale=(PIECE_SIZE,) * 3, comps=[
            g.mesh("Sphere", PIECE_COLOURS[k % len(PIECE_COLOURS)]),
            {"Animator": {"controller": piece_controller()}},
            g.comp("LogItemBuildingPiece", speed=speed, destination=destination, ball=path, anim=path,
                   whiteMaterial="White"),
        ]))
    return g.obj("Pieces", children=pieces)


def treasure(name="Treasure"):
    """A chest lying just under the ground at local height 0; at HIDDEN_RISE it stands on it."""
    import levelgen as g
    return g.obj(name, children=[
        g.solid("Chest", (0, -0.95, 0), (1.0, 0.6, 0.7), "Wood", collider=False),
        g.solid("Lid", (0, -0.54, 0), (1.06, 0.22, 0.76), "Platform", collider=False),
        g.solid("Band", (0, -0.8, 0), (1.08, 0.1, 0.78), "Rail", collider=False),
        g.solid("Gem", (0, -0.33, 0), (0.28, 0.28, 0.28), "Arrow", mesh_kind="Sphere", collider=False),
    ])


def hidden_variant(index, level, root_world):
    """A hidden item as phase-two variant `index`, under LevelPhase2 standing at `root_world`."""
    import levelgen as g
    own = f"Hidden{index:02d}"
    root = f"LevelPhase2/{own}"
    return g.obj(own, active=False, comps=[
        g.comp("ItemHidden", maxY=HIDDEN_RISE, maxSteps=hidden_steps(level), invisableObject=f"{root}/Treasure"),
        g.box_collider((3.6, 3.0, 4.0), (0, 1.0, -0.4), trigger=True),
    ], children=[
        # Dark turned earth, so the mound and the chest rising from it stand out on the yard.
        g.solid("Mound", (0, 0, 0), (2.6, 0.8, 2.6), "Rail", mesh_kind="Sphere", collider=False),
        treasure(),
        # The balls come to rest at the foot of the mound, inside the view of phase two.
        building_pieces(root, root_world, radius=1.5),
    ])


def phase2_overrides(level):
    """{variant index: object} for `level` (a dict from levels.py)."""
    import levelgen as g
    return {i: hidden_variant(i, level, (0, 0, g.ITEM_Z)) for i in HIDDEN_INDICES}


# ---------------------------------------------------------------------------------------------
# hand
# ---------------------------------------------------------------------------------------------

FINGERS = (-0.3, -0.1, 0.1, 0.3)  # x of each finger's knuckle; the thumb is on the -x side


def hand_controller():
    """Open: the fingers stretched, stirring a little while the hand works. Close ("stop"): they
    curl into a fist and the hand shrinks away before it is removed, one second after."""
    import levelgen as g
    open_tracks, close_tracks = [], []
    for k in range(len(FINGERS)):
        stir = 10 + 3 * k
        open_tracks.append({"path": f"Model/Finger{k}", "property": "rotation",
                            "keys": [[0, [0, 0, 0]], [0.35, [stir, 0, 0]], [0.7, [0, 0, 0]]]})
        close_tracks.append({"path": f"Model/Finger{k}", "property": "rotation",
                             "keys": [[0, [0, 0, 0]], [0.3, [80, 0, 0]]]})
        close_tracks.append({"path": f"Model/Finger{k}/Tip", "property": "rotation",
                             "keys": [[0, [0, 0, 0]], [0.35, [95, 0, 0]]]})
    open_tracks.append({"path": "Model/Thumb", "property": "rotation", "keys": [[0, [0, -45, 0]]]})
    close_tracks.append({"path": "Model/Thumb", "property": "rotation",
                         "keys": [[0, [0, -45, 0]], [0.3, [40, 15, 0]]]})
    close_tracks.append({"path": "Model", "property": "scale", "keys": [[0, 1], [0.6, 1], [0.95, 0.02]]})
    clips = [{"name": "open", "length": 0.7, "loop": True, "tracks": open_tracks},
             {"name": "close", "length": 1.0, "tracks": close_tracks}]
    return g.controller(parameters=[{"name": "stop", "type": "Trigger"}], clips=clips,
                        states=[{"name": "Open", "clip": "open"}, {"name": "Close", "clip": "close"}],
                        transitions=[{"from": "Open", "to": "Close", "conditions": [{"trigger": "stop"}]}],
                        default="Open")


def hand_template(speed):
    """A right hand, palm down, fingers pointing ahead (+z), the wrist towards the camera."""
    import levelgen as g
    fingers = []
    for k, x in enumerate(FINGERS):
        length = 0.28 if k in (1, 2) else 0.24
        fingers.append(g.obj(f"Finger{k}", pos=(x, 0, 0.4), children=[
            g.obj("Base", pos=(0, 0, length / 2), rot=(90, 0, 0), scale=(0.17, length / 2, 0.17),
                  comps=[g.mesh("Capsule", "Skin")]),
            g.obj("Tip", pos=(0, 0, length), children=[
                g.obj("Bone", pos=(0, 0, 0.1), rot=(90, 0, 0), scale=(0.155, 0.11, 0.155),
                      comps=[g.mesh("Capsule", "Skin")]),
            ]),
        ]))
    thumb = g.obj("Thumb", pos=(-0.4, -0.03, 0.0), rot=(0, -45, 0), children=[
        g.obj("Bone", pos=(0, 0, 0.2), rot=(90, 0, 0), scale=(0.19, 0.17, 0.19), comps=[g.mesh("Capsule", "Skin")]),
    ])
    model = g.obj("Model", children=[
        g.solid("Palm", (0, 0, 0.05), (0.82, 0.24, 0.8), "Skin", collider=False),
        g.obj("Knuckles", pos=(0, 0, 0.42), rot=(0, 0, 90), scale=(0.24, 0.41, 0.24),
              comps=[g.mesh("Capsule", "Skin")]),
        g.obj("Wrist", pos=(0, -0.01, -0.45), rot=(90, 0, 0), scale=(0.5, 0.18, 0.26), comps=[g.mesh("Cylinder", "Skin")]),
        g.obj("Cuff", pos=(0, -0.01, -0.72), rot=(90, 0, 0), scale=(0.58, 0.1, 0.34),
              comps=[g.mesh("Cylinder", "TruckBlue")]),
        thumb,
    ] + fingers)
    # Turned to reach in from the right, fingers a little down and the back of the hand towards the
    # camera in front of the item, so its fingers show as they close.
    return g.obj("Hand", rot=(18, -90, 30), scale=(1.6, 1.6, 1.6), comps=[
        g.comp("Hand", anim="Hand", handSpeed=speed),
        {"Animator": {"controller": hand_controller()}},
    ], children=[model])


# ---------------------------------------------------------------------------------------------
# hand-built item
# ---------------------------------------------------------------------------------------------

HAND_ROWS = 20           # passes of the hand across the item
HAND_POINTS_PER_ROW = 60  # 1200 steps: long enough for the first speed-up
HAND_AREA = 2.2          # the square the hand sweeps, centred on the item
HAND_FRAME_RATE = 60.0
HAND_BULK = 2
HAND_HEIGHT = 3.4        # world height the hand travels at, above the roof


def hand_points():
    """Reference points that sweep the item row by row, turning at the end of each row."""
    pts = []
    for row in range(HAND_ROWS):
        z = HAND_AREA / 2 - row * HAND_AREA / (HAND_ROWS - 1)
        for k in range(HAND_POINTS_PER_ROW):
            t = k / (HAND_POINTS_PER_ROW - 1)
            if row % 2:
                t = 1 - t
            pts.append((-HAND_AREA / 2 + t * HAND_AREA, 2.6, z))
    return pts


def hand_speed():
    """Fast enough to keep up with one point per step at normal speed."""
    spacing = HAND_AREA / (HAND_POINTS_PER_ROW - 1)
    return round(spacing * HAND_FRAME_RATE * 1.1, 3)


def cabin(name, material, roof_material):
    """A small log cabin with a gable roof."""
    import levelgen as g
    parts = []
    for k, ((x, y, z), yaw) in enumerate(g.shape_cabin(7)):
        parts.append(g.log_shape(f"Log{k}", (x, y, z), (0, yaw, 0), material))
    parts += [
        g.solid("RoofLeft", (-0.45, 2.62, 0), (1.15, 0.08, 1.9), roof_material, rot=(0, 0, 35), collider=False),
        g.solid("RoofRight", (0.45, 2.62, 0), (1.15, 0.08, 1.9), roof_material, rot=(0, 0, -35), collider=False),
    ]
    return g.obj(name, children=parts)


def flag():
    """The flag inside the finished cabin; a one-step hidden item raises it through the roof."""
    import levelgen as g
    return g.obj("Flag", children=[
        g.solid("Pole", (0, 1.6, 0), (0.06, 0.55, 0.06), "Rail", mesh_kind="Cylinder", collider=False),
        g.solid("Cloth", (0.22, 1.95, 0), (0.4, 0.26, 0.03), "TruckRed", collider=False),
    ])


def hand_item(name, world):
    """The level's item, built by the hand: a clip on the item starts StartBuild a second after the
    item appears; once the finished cabin shows, its own clip raises the flag, which wins."""
    import levelgen as g
    refs = [g.obj(f"Ref{k}", pos=p) for k, p in enumerate(hand_points())]
    begin = {"name": "begin", "length": 1.0,
             "events": [{"time": 0.9, "component": "Item", "method": "StartBuild"}]}
    reveal = {"name": "reveal", "length": 0.8,
              "tracks": [{"path": "", "property": "scale", "keys": [[0, 1], [0.25, 1.08], [0.5, 1]]}],
              "events": [{"time": 0.7, "component": "ItemHidden", "method": "UpdateItemProgression"}]}
    finished = cabin("Finished", "Bark", "TruckRed")
    finished["active"] = False  # shown by the item at the end of the build; its clip starts then
    finished["components"] = [
        {"Animator": {"controller": g.controller(parameters=[], clips=[reveal],
                                                 states=[{"name": "Reveal", "clip": "reveal"}], transitions=[])}},
        g.comp("ItemHidden", maxY=1.4, maxSteps=1, invisableObject=f"{name}/Finished/Flag"),
    ]
    finished["children"].append(flag())
    return g.obj(name, pos=world, comps=[
        g.comp("Item", bulkAmount=HAND_BULK, sourceheight=HAND_HEIGHT, logsParent=f"{name}/References",
               transparentModel=f"{name}/Preview", realModel=f"{name}/Finished",
               confittiEffect=[f"{name}/ConfettiLeft", f"{name}/ConfettiRight"], handTemplate={"template": "Hand"}),
        g.box_collider((4.0, 3.0, 4.5), (0, 1.0, -0.4), trigger=True),
        {"Animator": {"controller": g.controller(parameters=[], clips=[begin],
                                                 states=[{"name": "Begin", "clip": "begin"}], transitions=[])}},
    ], children=[
        g.obj("References", children=refs),
        cabin("Preview", "Preview", "Preview"),
        finished,
        g.confetti_effect("ConfettiLeft", (-1.6, 0.5, 0)),
        g.confetti_effect("ConfettiRight", (1.6, 0.5, 0)),
    ])


# ---------------------------------------------------------------------------------------------
# scenes
# ---------------------------------------------------------------------------------------------

SHOWCASE_LEVEL = dict(number=1, logs=10)


def find(objects, name):
    return next(o for o in objects if o["name"] == name)


def hidden_item_scene():
    """A level whose item area is a hidden item, whichever variant the layout picks."""
    import levelgen as g
    scene = g.level_scene(SHOWCASE_LEVEL)
    phase2 = find(scene["objects"], "LevelPhase2")
    phase2["children"] = [hidden_variant(i, SHOWCASE_LEVEL, (0, 0, g.ITEM_Z)) for i in range(18)]
    return scene


def hand_build_scene():
    """A level whose item the hand builds while the menu is up; the camera starts on the item."""
    import levelgen as g
    scene = g.level_scene(SHOWCASE_LEVEL)
    objects = scene["objects"]
    # The item stands alone in the yard; the layout still has its variants to choose from.
    phase2 = find(objects, "LevelPhase2")
    phase2["children"] = [g.obj(f"Empty{i:02d}", active=False) for i in range(18)]
    at = objects.index(phase2)
    objects.insert(at + 1, hand_item("HandItem", (0, 0, g.ITEM_Z)))
    # The tower waits aside, out of sight: this level is won before it would rise.
    find(objects, "Tower")["transform"] = {"position": g.r([40.0, 0.0, g.ITEM_Z])}
    eye, target = (0, 4.8, g.ITEM_Z - 6.5), (0, 2.1, g.ITEM_Z)
    look = g.look_rotation([b - a for a, b in zip(eye, target)])
    for name in ("CamPhase1", "MainCamera"):
        cam = find(objects, name)
        cam["transform"]["position"] = g.r(list(eye))
        if name == "CamPhase1":
            cam["transform"]["rotation"] = g.r(look)
    return scene


def extra_files():
    return {
        "templates/Hand.json": hand_template(hand_speed()),
        "materials/Skin.json": {"color": "#F2C29B"},
        "scenes/HiddenItem.json": hidden_item_scene(),
        "scenes/HandBuild.json": hand_build_scene(),
    }
