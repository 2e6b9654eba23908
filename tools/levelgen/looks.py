"""The settings a level is played in, chosen by its number, so progress shows: a green meadow for
levels 1-5, an autumn wood for 6-10, a red-rock canyon for 11-15 and snowy hills for 16-20 (and
round again past 20). A look sets the ground, the track and its rails, the sky (its colour as the
tower starts and where it drifts to as the tower climbs, and the day of the win), and the props
that stand beside the track and round the yard.

Sections:
    looks       the four looks: their colours and their props
    props       trees, bushes, rocks, cacti, hay bales, snowmen: the shipped primitives only
    dressing    dress(scene, level): the level scene in its look

Nothing here changes play: the colours are materials, the props have no collider and no
component that draws random numbers (the clouds, birds and balloon, which do, stay as they are in
every look), so every look plays each level exactly alike.
"""

import math

import levelgen as lg

# ---------------------------------------------------------------------------------------------
# looks
# ---------------------------------------------------------------------------------------------

LOOKS = [
    {"name": "Meadow", "ground": "#5DA84A", "track": "#C89D66", "rail": "#6F4B2E",
     "sky": "#5DA9E9", "dusk": "#FF9E6B", "day": ("#4FA3EC", "#CDEBFF"), "props": "meadow"},
    {"name": "Autumn", "ground": "#9C9A3F", "track": "#B98B57", "rail": "#5A3A22",
     "sky": "#7FB6E0", "dusk": "#F27D52", "day": ("#6BB0E6", "#FFE8C4"), "props": "autumn"},
    {"name": "Canyon", "ground": "#D9A866", "track": "#A9714A", "rail": "#6B3A24",
     "sky": "#6EC3F0", "dusk": "#E8664A", "day": ("#47B2F0", "#FFF0D2"), "props": "canyon"},
    {"name": "Snow", "ground": "#EAF1F6", "track": "#9C8466", "rail": "#4A3A2E",
     "sky": "#8EBFE6", "dusk": "#B48BD8", "day": ("#6FB4EE", "#F2FAFF"), "props": "snow"},
]

LEVELS_PER_LOOK = 5


def look_for(number):
    """The look of level `number` (1-based)."""
    return LOOKS[((max(int(number), 1) - 1) // LEVELS_PER_LOOK) % len(LOOKS)]


def materials():
    out = {}
    for look in LOOKS:
        n = look["name"]
        out[f"Ground{n}"] = {"color": look["ground"]}
        out[f"Track{n}"] = {"color": look["track"]}
        out[f"Rail{n}"] = {"color": look["rail"]}
        out[f"Sky{n}"] = {"shader": "Gradient", "colors": {"_Color1": look["sky"], "_Color2": look["day"][1]}}
    out.update({
        "Leaf": {"color": "#3F8F3A"}, "LeafLight": {"color": "#6CC04A"}, "Trunk": {"color": "#6B4426"},
        "Flower": {"color": "#FFD1E0"}, "FlowerGold": {"color": "#FFD23F"},
        "LeafOrange": {"color": "#E8872A"}, "LeafRed": {"color": "#C9442C"}, "LeafGold": {"color": "#E8B730"},
        "Hay": {"color": "#E2C060"}, "Pumpkin": {"color": "#F08A24"},
        "RockRed": {"color": "#B8573A"}, "RockPale": {"color": "#D98A5C"}, "Cactus": {"color": "#4E9A52"},
        "Pine": {"color": "#2F6B4A"}, "Snow": {"color": "#FFFFFF"}, "Carrot": {"color": "#F07A1E"},
        "Coal": {"color": "#2A2A2E"}, "Ice": {"color": "#BFE3F5"},
    })
    return out


# ---------------------------------------------------------------------------------------------
# props: a few primitives each, no colliders
# ---------------------------------------------------------------------------------------------

def part(name, pos, size, material, kind="Box", rot=None):
    return lg.solid(name, pos, size, material, rot=rot, mesh_kind=kind, collider=False)


def tree(name, pos, leaf="Leaf", scale=1.0):
    s = scale
    return lg.obj(name, pos=pos, children=[
        part("Trunk", (0, 0.9 * s, 0), (0.35 * s, 0.9 * s, 0.35 * s), "Trunk", "Cylinder"),
        part("Crown", (0, 2.4 * s, 0), (2.0 * s, 2.0 * s, 2.0 * s), leaf, "Sphere"),
        part("Top", (0.3 * s, 3.2 * s, 0.2 * s), (1.2 * s, 1.2 * s, 1.2 * s), leaf, "Sphere"),
    ])


def bush(name, pos, leaf="LeafLight", flower="Flower"):
    return lg.obj(name, pos=pos, children=[
        part("Ball", (0, 0.45, 0), (1.3, 0.9, 1.3), leaf, "Sphere"),
        part("Bloom0", (0.35, 0.85, -0.3), (0.22, 0.22, 0.22), flower, "Sphere"),
        part("Bloom1", (-0.4, 0.75, -0.2), (0.2, 0.2, 0.2), flower, "Sphere"),
    ])


def hay(name, pos, yaw=0):
    return lg.obj(name, pos=pos, rot=(0, yaw, 0), children=[
        part("Bale", (0, 0.55, 0), (1.1, 0.8, 1.1), "Hay", "Cylinder", rot=(0, 0, 90)),
    ])


def pumpkin(name, pos):
    return lg.obj(name, pos=pos, children=[
        part("Body", (0, 0.3, 0), (0.8, 0.6, 0.8), "Pumpkin", "Sphere"),
        part("Stalk", (0, 0.65, 0), (0.08, 0.12, 0.08), "Trunk", "Cylinder"),
    ])


def mesa(name, pos, size, yaw=0):
    w, h, d = size
    return lg.obj(name, pos=pos, rot=(0, yaw, 0), children=[
        part("Base", (0, h * 0.35, 0), (w, h * 0.7, d), "RockRed"),
        part("Cap", (0, h * 0.8, 0), (w * 0.75, h * 0.3, d * 0.8), "RockPale"),
    ])


def cactus(name, pos, scale=1.0):
    s = scale
    return lg.obj(name, pos=pos, children=[
        part("Stem", (0, 1.1 * s, 0), (0.45 * s, 1.1 * s, 0.45 * s), "Cactus", "Capsule"),
        part("ArmLeft", (-0.45 * s, 1.3 * s, 0), (0.3 * s, 0.45 * s, 0.3 * s), "Cactus", "Capsule"),
        part("ArmRight", (0.42 * s, 1.6 * s, 0), (0.28 * s, 0.4 * s, 0.28 * s), "Cactus", "Capsule"),
    ])


def rock(name, pos, size, material="RockPale"):
    return lg.obj(name, pos=pos, children=[part("Stone", (0, size[1] / 2, 0), size, material, "Sphere")])


def pine(name, pos, scale=1.0, snowy=True):
    """A fir of three shrinking tiers, each a squat cylinder; the top tier capped white in snow."""
    s = scale
    tiers = []
    for k, (w, y) in enumerate(((2.2, 1.2), (1.6, 2.1), (1.0, 2.9))):
        tiers.append(part(f"Tier{k}", (0, y * s, 0), (w * s, 0.55 * s, w * s), "Pine", "Cylinder"))
    if snowy:
        tiers.append(part("Cap", (0, 3.3 * s, 0), (0.7 * s, 0.35 * s, 0.7 * s), "Snow", "Sphere"))
    return lg.obj(name, pos=pos, children=[
        part("Trunk", (0, 0.4 * s, 0), (0.3 * s, 0.4 * s, 0.3 * s), "Trunk", "Cylinder")] + tiers)


def snowman(name, pos, yaw=0):
    return lg.obj(name, pos=pos, rot=(0, yaw, 0), children=[
        part("Base", (0, 0.55, 0), (1.1, 1.1, 1.1), "Snow", "Sphere"),
        part("Body", (0, 1.35, 0), (0.8, 0.8, 0.8), "Snow", "Sphere"),
        part("Head", (0, 1.95, 0), (0.55, 0.55, 0.55), "Snow", "Sphere"),
        part("Nose", (0, 1.95, -0.33), (0.08, 0.08, 0.25), "Carrot", "Capsule", rot=(90, 0, 0)),
        part("EyeLeft", (-0.1, 2.05, -0.25), (0.07, 0.07, 0.07), "Coal", "Sphere"),
        part("EyeRight", (0.1, 2.05, -0.25), (0.07, 0.07, 0.07), "Coal", "Sphere"),
    ])


# Where props stand: beside the track (x beyond the rails, the first camera's sides), along the
# cart track to the yard, and behind the yard, clear of the track, the stack, the item and tower.
SIDE_SPOTS = [(-6.5, 3), (6.8, 12), (-7.2, 16), (7.5, 20), (-6.0, 24), (6.2, 28), (-8.5, 33), (8.8, 37)]
FAR_SPOTS = [(-12, 48), (11, 50), (-15, 56), (16, 58), (-9, 62), (9, 64)]


def meadow_props():
    out = [tree(f"Tree{k}", (x, 0, z), "Leaf" if k % 2 else "LeafLight", 1.0 + 0.15 * (k % 3))
           for k, (x, z) in enumerate(FAR_SPOTS)]
    out += [bush(f"Bush{k}", (x, 0, z), flower="Flower" if k % 2 else "FlowerGold")
            for k, (x, z) in enumerate(SIDE_SPOTS[1::2])]
    return out


def autumn_props():
    leaves = ["LeafOrange", "LeafRed", "LeafGold"]
    out = [tree(f"Tree{k}", (x, 0, z), leaves[k % 3], 1.0 + 0.12 * (k % 3))
           for k, (x, z) in enumerate(SIDE_SPOTS[::2] + FAR_SPOTS)]
    out += [hay(f"Hay{k}", (x + (1.5 if x > 0 else -1.5), 0, z), yaw=20 * k)
            for k, (x, z) in enumerate(SIDE_SPOTS[1::2])]
    out += [pumpkin(f"Pumpkin{k}", (x, 0, z + 1.6)) for k, (x, z) in enumerate(SIDE_SPOTS[1:5])]
    return out


def canyon_props():
    out = [mesa(f"Mesa{k}", (x * 1.6, 0, z + 6), (5 + k % 3, 5 + 2 * (k % 2), 4), yaw=15 * k)
           for k, (x, z) in enumerate(FAR_SPOTS)]
    out += [cactus(f"Cactus{k}", (x, 0, z), 0.9 + 0.2 * (k % 3)) for k, (x, z) in enumerate(SIDE_SPOTS[::2])]
    out += [rock(f"Rock{k}", (x, 0, z), (1.4, 0.8, 1.1), "RockRed" if k % 2 else "RockPale")
            for k, (x, z) in enumerate(SIDE_SPOTS[1::2])]
    return out


def snow_props():
    out = [pine(f"Pine{k}", (x, 0, z), 1.0 + 0.2 * (k % 3)) for k, (x, z) in enumerate(SIDE_SPOTS[::2] + FAR_SPOTS)]
    out += [snowman(f"Snowman{k}", (x, 0, z), yaw=180 + 25 * (1 if x > 0 else -1))
            for k, (x, z) in enumerate(SIDE_SPOTS[1:4:2])]
    out += [rock(f"Drift{k}", (x, 0, z), (1.8, 0.6, 1.4), "Ice") for k, (x, z) in enumerate(SIDE_SPOTS[5::2])]
    return out


PROPS = {"meadow": meadow_props, "autumn": autumn_props, "canyon": canyon_props, "snow": snow_props}

# ---------------------------------------------------------------------------------------------
# dressing
# ---------------------------------------------------------------------------------------------

# The track's materials that a look replaces, by object name under "Track".
TRACK_PARTS = {"Ground": "Ground", "Slope": "Track", "RailLeft": "Rail", "RailRight": "Rail",
               "PenLeft": "Rail", "PenRight": "Rail", "PenBack": "Rail"}


def _recolour(o, material):
    for c in o.get("components", []):
        if "MeshRenderer" in c:
            c["MeshRenderer"]["material"] = material


def dress(scene, level):
    """`scene` (a level scene document) in the look of `level`'s number; returns it."""
    look = look_for(level.get("number", 1))
    n = look["name"]
    for o in scene["objects"]:
        name = o.get("name")
        if name == "Track":
            for child in o.get("children", []):
                kind = TRACK_PARTS.get(child.get("name"))
                if kind:
                    _recolour(child, f"{kind}{n}")
        elif name in ("Sky",):
            for c in o.get("components", []):
                if "Skybox" in c:
                    c["Skybox"]["material"] = f"Sky{n}"
        elif name == "Tower":
            for c in o.get("components", []):
                if "FinalTower" in c:
                    c["FinalTower"].update(skyBoxMat=f"Sky{n}", startSkyColor=look["sky"], EndSkyCOlor=look["dusk"])
        elif name == "Answers":
            for c in o.get("components", []):
                if "FeedbackManager" in c:
                    c["FeedbackManager"].update(daySkyTop=look["day"][0], daySkyBottom=look["day"][1])
    scene["objects"].append(lg.obj("Look" + n, children=PROPS[look["props"]]()))
    return scene


def extra_files():
    return {f"materials/{name}.json": m for name, m in materials().items()}
