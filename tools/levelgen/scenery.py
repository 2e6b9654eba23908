"""Decorations of every level (clouds and props that move) and the building test scene.

Sections:
    materials      the colours of the scenery and of the building test scene
    templates      a cloud, a bird, the printed ball
    level scenery  what scenery_objects adds to every level scene
    building test  content/scenes/BuildingTest.json: a model, two printer stages, the tools

Every copy of a template here picks its own speed (and swing) when the level starts, so a sky
of identical clouds never moves in step. Nothing here has a collider in a level: the scenery
never touches a log.
"""

import levelgen as lg

# ---------------------------------------------------------------------------------------------
# materials
# ---------------------------------------------------------------------------------------------

MATERIALS = {
    "Cloud": {"color": "#FFFFFF"},
    "Balloon": {"color": "#E94F37"},
    "BalloonBand": {"color": "#F6F0D8"},
    "Wicker": {"color": "#A0703C"},
    "MillWall": {"color": "#E8DCC2"},
    "MillRoof": {"color": "#9C3D2E"},
    "Sail": {"color": "#F4F1E8"},
    "Bird": {"color": "#2F2F38"},
    "SignBoard": {"color": "#7A5230"},
    "Yard": {"color": "#A98B5E"},
    # The building test scene.
    "ModelWall": {"color": "#D9C9A8"},
    "ModelTrim": {"color": "#B5483B"},
    "Floor": {"color": "#AEB6BF"},
    "PrintBall": {"color": "#2F8FD8"},
    "PrinterHead": {"color": "#FFD23F"},
    "Backdrop": {"color": "#54616E"},
}

# ---------------------------------------------------------------------------------------------
# templates
# ---------------------------------------------------------------------------------------------


def ball(name, pos, size):
    """A white puff of a cloud: a sphere without a collider."""
    return lg.obj(name, pos=pos, scale=(size, size * 0.8, size), comps=[lg.mesh("Sphere", "Cloud")])


def cloud_template():
    """A cloud of five puffs that drifts from side to side (the Cloud defaults: speed 2 to 5, a
    swing of 4 to 8 units either way)."""
    return lg.obj("Cloud", comps=[lg.comp("Cloud")], children=[
        ball("Puff0", (0, 0, 0), 3.2),
        ball("Puff1", (-1.9, -0.4, 0.2), 2.4),
        ball("Puff2", (1.9, -0.3, -0.1), 2.6),
        ball("Puff3", (0.8, 0.9, 0.3), 2.0),
        ball("Puff4", (-3.2, -0.7, 0), 1.6),
    ])


def bird_template():
    """A bird: two dark wings in a shallow V, flying along its moveDirection."""
    wing = dict(collider=False)
    return lg.obj("Bird", comps=[lg.comp("MovingForward", moveDirection=[1.0, 0.0, 0.15], speed=3.0)], children=[
        lg.solid("WingLeft", (-0.35, 0.08, 0), (0.7, 0.06, 0.22), "Bird", rot=(0, 0, -18), **wing),
        lg.solid("WingRight", (0.35, 0.08, 0), (0.7, 0.06, 0.22), "Bird", rot=(0, 0, 18), **wing),
        lg.solid("Body", (0, 0, 0.05), (0.16, 0.14, 0.4), "Bird", **wing),
    ])


LAYER_MODEL = 12        # what the printer heads can see
LAYER_PRINT_BALL = 13   # printed balls: outside the heads' mask, so the heads see the model through them
BALL_DIAMETER = 0.22
FREEZE_ROTATION = (1 << 4) | (1 << 5) | (1 << 6)  # balls slide to rest instead of rolling on for ever


def print_ball_template():
    """A printed ball: a small sphere with a body, so the balls drop and pile up on the model."""
    return lg.obj("PrintBall", layer=LAYER_PRINT_BALL, scale=(BALL_DIAMETER,) * 3, comps=[
        lg.mesh("Sphere", "PrintBall"),
        lg.comp("Rigidbody", mass=0.05, drag=1.0, angularDrag=6.0, constraints=FREEZE_ROTATION),
        lg.comp("CapsuleCollider", radius=0.5, height=1.0),
    ])


# ---------------------------------------------------------------------------------------------
# level scenery
# ---------------------------------------------------------------------------------------------

# The sky props hang above the tops of the views of the track and of the item, where they would
# sit behind the HUD's counters, and show as the tower's camera climbs in phase three: the clouds
# beyond the end of the yard, the birds and the balloon nearer the tower.
CLOUDS = [
    ((-16, 8.0, 78), 1.0),
    ((6, 9.5, 84), 1.3),
    ((24, 11.0, 92), 1.1),
    ((-4, 13.0, 100), 1.5),
    ((-28, 15.0, 110), 1.4),
    ((14, 18.0, 96), 1.2),
    ((-10, 22.0, 88), 1.0),
    ((2, 27.0, 104), 1.6),
]

BIRDS = [(-22, 10.0, 46), (-24, 10.6, 48.5), (-25.5, 9.6, 44.5)]


def windmill(pos):
    """A windmill beside the yard: its sails spin about their own axis, its weather vane about the
    world's up axis."""
    sails = [lg.solid(f"Sail{k}", (0, 0, 0), (0.55, 4.2, 0.06), "Sail", rot=(0, 0, 45 + 90 * k), collider=False)
             for k in range(2)]
    return lg.obj("Windmill", pos=pos, rot=(0, 20, 0), scale=(0.75, 0.75, 0.75), children=[
        lg.solid("Tower", (0, 2.6, 0), (2.2, 2.6, 2.2), "MillWall", mesh_kind="Cylinder", collider=False),
        lg.solid("Cap", (0, 5.6, 0), (2.6, 1.0, 2.6), "MillRoof", collider=False),
        lg.obj("Sails", pos=(0, 5.0, -1.45), comps=[
            lg.comp("Rotator", rotateVector=[0, 0, 1], speed=45.0, selfRotation=True),
        ], children=sails + [lg.solid("Hub", (0, 0, 0), (0.45, 0.45, 0.3), "MillRoof", collider=False)]),
        lg.obj("Vane", pos=(0, 6.4, 0), comps=[
            lg.comp("Rotator", rotateVector=[0, 1, 0], speed=30.0, selfRotation=False),
        ], children=[lg.solid("Arrow", (0, 0, 0.3), (0.08, 0.3, 0.9), "Bird", collider=False)]),
    ])


def balloon(pos):
    """A hot-air balloon that swings from side to side behind the tower (at least 7 units), high
    enough that only the climbing camera of phase three meets it, and off to the right of the
    height counter."""
    return lg.obj("Balloon", pos=pos, comps=[lg.comp("MovingObject", speed=3.0, range=9.0)], children=[
        lg.obj("Envelope", pos=(0, 1.6, 0), scale=(2.6, 3.0, 2.6), comps=[lg.mesh("Sphere", "Balloon")]),
        lg.obj("Band", pos=(0, 1.3, 0), scale=(2.66, 0.5, 2.66), comps=[lg.mesh("Cylinder", "BalloonBand")]),
        lg.solid("Basket", (0, -0.6, 0), (0.7, 0.55, 0.7), "Wicker", collider=False),
    ])


def sign(pos, words):
    """A signboard on a post that keeps turning to face the camera. Its text lies on the board's
    camera side (texts read from their -z side, the board looks at the camera with its +z)."""
    return lg.obj("Sign", pos=pos, comps=[lg.comp("LookAtCamera")], children=[
        lg.solid("Post", (0, 1.2, 0.05), (0.2, 2.4, 0.2), "SignBoard", collider=False),
        lg.solid("Board", (0, 2.5, 0), (3.4, 1.0, 0.12), "SignBoard", collider=False),
        lg.text("Words", (0, 2.5, 0.1), words, size=0.55, color="#FFF4D6", rot=(0, 180, 0)),
    ])


def scenery_objects(level):
    clouds = [lg.obj(f"Cloud{k}", pos=p, scale=(s, s, s), template="Cloud") for k, (p, s) in enumerate(CLOUDS)]
    birds = [lg.obj(f"Bird{k}", pos=p, template="Bird") for k, p in enumerate(BIRDS)]
    # A trodden yard under the item, so the item stands out from the grass around it, and the cart
    # track that leaves it, giving the view of phase two its depth; both lie flat, so in the view
    # down the track they are no more than ground behind the counters.
    yard = lg.obj("Yard", children=[
        lg.solid("Floor", (0, 0.005, lg.ITEM_Z - 0.5), (7.0, 0.01, 8.0), "Yard", collider=False),
        lg.solid("CartTrack", (0, 0.004, lg.ITEM_Z + 18.0), (2.4, 0.01, 29.0), "Yard", collider=False),
    ])
    return [
        lg.obj("Scenery", children=clouds + birds + [yard,
            # Beside the track's lower half, where the first camera sees them under the HUD.
            windmill((-7.5, 0, 16)),
            balloon((13, 14.5, 42)),
            sign((6.5, 0, 21), "SAWMILL"),
        ]),
    ]


# ---------------------------------------------------------------------------------------------
# building test
# ---------------------------------------------------------------------------------------------

# The model: a flat-roofed house with a parapet that keeps balls on its roof, and a chimney.
HOUSE_SIZE = (6.0, 4.0, 6.0)
PRINTER_HEIGHT = 9.0


def model_part(name, pos, size, material="ModelWall"):
    part = lg.solid(name, pos, size, material, layer=LAYER_MODEL)
    part["tag"] = "Building"
    return part


def house():
    w, h, d = HOUSE_SIZE
    rim = 0.3
    parts = [
        model_part("Block", (0, h / 2, 0), (w, h, d)),
        model_part("RimFront", (0, h + rim / 2, -d / 2 + 0.1), (w, rim, 0.2), "ModelTrim"),
        model_part("RimBack", (0, h + rim / 2, d / 2 - 0.1), (w, rim, 0.2), "ModelTrim"),
        model_part("RimLeft", (-w / 2 + 0.1, h + rim / 2, 0), (0.2, rim, d - 0.4), "ModelTrim"),
        model_part("RimRight", (w / 2 - 0.1, h + rim / 2, 0), (0.2, rim, d - 0.4), "ModelTrim"),
        model_part("Chimney", (1.6, h + 0.9, 1.2), (0.8, 1.8, 0.8), "ModelTrim"),
    ]
    return lg.obj("House", tag="Building", layer=LAYER_MODEL, children=parts)


def printer_head(name, pos, rot):
    """A printer head: looks along its forward axis at the model layer, a ball every 3 frames."""
    return lg.obj(name, pos=pos, rot=rot, comps=[
        lg.comp("PrinterRaycast", buildingLayer=1 << LAYER_MODEL, ballTemplate={"template": "PrintBall"},
                spawnTime=0.04),
    ], children=[
        lg.solid("Casing", (0, 0, -0.25), (0.6, 0.4, 0.5), "PrinterHead", collider=False),
        lg.solid("Nozzle", (0, 0, 0.1), (0.16, 0.12, 0.16), "Bird", mesh_kind="Cylinder", collider=False,
                 rot=(90, 0, 0)),
    ])


def building_test_scene():
    w, h, d = HOUSE_SIZE
    cam_pos = (11.0, 12.5, -15.0)
    cam_look = (0.0, 2.2, 0.0)
    # Stage one: a raster over the roof. The carrier starts at the front left corner, beyond
    # the sweep's lower end, heading right; every pass steps it 0.3 further back.
    stage1 = lg.obj("Stage1", children=[
        lg.obj("RoofCarrier", pos=(-w / 2 - 0.8, PRINTER_HEIGHT, -d / 2 - 0.4), comps=[
            lg.comp("RoofMovments", minX=-w / 2 - 0.6, maxX=w / 2 + 0.6, moveSpeed=5.5, dir=1.0, movingright=True,
                    stepAmount=0.3),
        ], children=[printer_head("Head", (0, 0, 0), (90, 0, 0))]),
    ])
    # Stage two: a spiral round the walls. The head stands out from the centre and looks back at
    # it; the centre turns a quarter a second and climbs 0.2 each turn.
    stage2 = lg.obj("Stage2", active=False, children=[
        lg.obj("SpiralCentre", pos=(0, 0.2, 0), comps=[
            lg.comp("CenterRotator", rotatSpeed=90.0, stepAmount=0.2),
        ], children=[printer_head("Head", (0, 0, -8.0), (0, 0, 0))]),
    ])
    help_text = "1 roof raster   2 spiral\nW S up/down   A D turn\nSpace pause   T S capture"
    objects = [
        lg.obj("Sun", rot=(50, -30, 0), comps=[lg.comp("Light", color="#FFF4E0", intensity=0.9,
                                                      ambientSky="#7F97B0", ambientGround="#5A5048")]),
        lg.obj("Sky", comps=[lg.comp("Skybox", material="SkyGradient")]),
        lg.obj("MainCamera", tag="MainCamera", pos=cam_pos,
               rot=lg.look_rotation([b - a for a, b in zip(cam_pos, cam_look)]),
               comps=[lg.comp("Camera", fieldOfView=50, farClipPlane=300)]),
        lg.obj("BuildManager", comps=[lg.comp("BuildManager", buildParent="PrintedBalls", stage1="Stage1",
                                              stage2="Stage2")]),
        lg.obj("CaptureTool", comps=[lg.comp("HiResScreenShots")]),
        lg.solid("Floor", (0, -0.25, 0), (40, 0.5, 40), "Floor"),
        # Hidden with the help text when T writes the level image.
        lg.solid("Background", (0, 6, 14), (40, 12, 0.4), "Backdrop", collider=False),
        lg.obj("Canvas Tutorial", children=[
            lg.obj("Help", pos=cam_pos, rot=lg.look_rotation([b - a for a, b in zip(cam_pos, cam_look)]), children=[
                lg.text("Keys", (0, -2.15, 6), help_text, size=0.14, color="#1D2733"),
            ]),
        ]),
        house(),
        lg.obj("PrintedBalls"),
        stage1,
        stage2,
    ]
    return {
        "settings": {"gravity": [0, -9.81, 0], "fixedDeltaTime": 0.02},
        "objects": objects,
    }


def extra_files():
    files = {f"materials/{name}.json": m for name, m in MATERIALS.items()}
    files["templates/Cloud.json"] = cloud_template()
    files["templates/Bird.json"] = bird_template()
    files["templates/PrintBall.json"] = print_ball_template()
    files["scenes/BuildingTest.json"] = building_test_scene()
    return files
