"""The content folder of the built-in players' end-to-end tests (tests/fixtures/steer): levels that
only a player who steers can win.

    python3 tools/levelgen/steer_fixtures.py            # writes tests/fixtures/steer
    python3 tools/levelgen/steer_fixtures.py --check    # fails when those files are stale

Both levels have one gate, off to one side of the track (on the other side in the mirrored
variants), and an item that needs more logs than the truck carries: logs shot down the middle
miss the gate and the item cannot be finished. Logs steered through the gate are enough.

    OffCentre       steering: the truck is dragged over to the gate's lane
    AimOffCentre    aiming: the truck stays put and a drag turns its arrow towards the gate
    ...Touchy       the same with a drag five times as strong
    SideBySide      two gates side by side and a fire behind them in the middle
    ZeroSideGate    two side gates around a pit, one of them always rolled away
    OffCentreLookingAway   OffCentre with phase one's camera turned away from the gate
    Sinkhole        SideBySide with a hole of a kind no player knows by name in front of the left
                    gate (the right one in the mirrored variants): only its description
                    (TrackElement) says that it takes the logs that roll in
    MovingPit       OffCentre with a pit in front of the gate that runs to and fro from the left lane
                    to the gate's lane and back: the gate's lane is open only while the pit is away

In the aiming level both arrows rest pitched 148 degrees about x (quaternion x about 0.96, well
above the 0.67 under which a turn is undone) and the trucks shoot with a negative power, along the
arrows' backward axis, which points up and down the course as the steering levels' shots do; the
arrows' shafts and heads are drawn along that axis, so they show where the logs go. Pitched over,
an arrow's up axis points down, so the level turns it with a negative speed: a drag to the right
still turns it to the right.
"""

import argparse
import copy
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import levelgen as lg  # noqa: E402
import track_elements as te  # noqa: E402

FIXTURE_DIR = os.path.join(lg.ROOT, "tests", "fixtures", "steer")

LOGS = 8            # shots of truck 1
ITEM_LOGS = 12      # the item's reference points: more than LOGS
GATE = ("gate", 8.0, 1.8, 1.8, 5)  # x 0.9 to 2.7: a log down the middle (x -0.5 to 0.5) misses it

OFF_CENTRE = dict(number=1, logs=LOGS, track=[[GATE]])
# The plain truck of an aiming level without the shipped levels' chute (chute=False), its arrows
# then pitched over as below.
AIM_OFF_CENTRE = dict(number=1, logs=LOGS, aiming=True, chute=False, track=[[GATE]])

# Two gates side by side, and a burning block in the middle of the track behind them that never
# burns down: the better of the two signs is worth taking, and the copies (which fall to the left
# of the cut log) are worth keeping out of the fire. The gap between the gates (1.5) is wider than
# a log is long, so no log is cut by both at once.
SIDE_BY_SIDE = dict(number=1, logs=LOGS, track=[[("gate", 8.0, -1.75, 2.0, 3), ("gate", 8.0, 1.75, 2.0, 3),
                                                 ("obstacle", 13.0, 0.0, 1.0, 99)]])

# Two side gates with a pit between them, where the left gate always rolls 0 and is gone, and a
# fire that never burns down behind the right one: the one good way is the open left lane, past the
# pit's edge, to a gate further down. A truck held near the pit loses its logs into it.
ZERO_SIDE_GATE = dict(number=1, logs=LOGS, track=[[("gate", 7.0, 1.9, 1.6, 3), ("gate", 7.0, -1.9, 1.6, -2),
                                                  ("pit", 7.0, 0.0, 1.6, 1.2), ("obstacle", 11.5, 1.9, 1.6, 99),
                                                  ("gate", 16.0, -1.9, 1.6, 3)]])

# OffCentre's gate behind a pit that crosses the track, left lane to right lane and back (3.2 s
# each way, resting 1 s at each end), starting on the left.
MOVING_PIT = dict(number=1, logs=LOGS, track=[[("movingpit", 6.5, -1.9, 1.9, 1.6, 1.2, 2.0, 0.3), GATE]])

# SideBySide with a sinkhole in front of the left gate: an element of a kind the generator does not
# make, described as every element is, so the players can only know it by its description.
SINKHOLE_X, SINKHOLE_Z = -1.75, 6.6


def with_sinkhole(scene):
    for variant in find(scene["objects"], "LevelPhase1")["children"]:
        mirror = int(variant["name"][len("Track"):]) % 2 == 1  # one design: odd variants mirror it
        x = -SINKHOLE_X if mirror else SINKHOLE_X
        path = f"LevelPhase1/{variant['name']}/Sinkhole0"
        variant["children"].insert(0, lg.obj("Sinkhole0", pos=te.on_track(x, SINKHOLE_Z), rot=te.tilt(), comps=[
            lg.comp("DeadZone"),
            {"TrackElement": {"kind": "sinkhole", "effect": "Remove", "footprint": path}},
            lg.box_collider((2.0, 0.35, 1.0), (0, 0.12, 0), trigger=True),
        ], children=[lg.solid("Hole", (0, 0.012, 0), (2.0, 0.02, 1.0), "Pit", collider=False)]))
    return scene


# The same levels with a drag five times as strong as a shipped level's (a pixel of drag moves the
# truck 4 cm, and a finger's sweep crosses the track five times): a player who watches the truck
# still lands on the lane.
TOUCHY = 5.0

AIM_REST = [148.0, 0.0, 0.0]


def find(objects, name):
    for o in objects:
        if o["name"] == name:
            return o
        found = find(o.get("children", []), name)
        if found:
            return found
    return None


def backward_arrow(arrow):
    """The arrow resting pitched over, its shaft and head drawn along its backward axis."""
    arrow["transform"]["rotation"] = AIM_REST
    for child in arrow["children"]:
        p = child["transform"]["position"]
        child["transform"]["position"] = [p[0], p[1], -p[2]]


def fixture_scene(level, drag=1.0):
    """A shipped level's scene without screens and scenery, with a plain raft of ITEM_LOGS logs in
    every phase-two variant; `drag` scales how far a drag moves the truck or turns the arrow."""
    import scenery
    import screens
    scene = lg.level_scene(level)
    decor = {o["name"] for o in screens.ui_objects(level) + scenery.scenery_objects(level)}
    scene["objects"] = [o for o in scene["objects"] if o["name"] not in decor]
    raft = lg.shape_raft(ITEM_LOGS)
    find(scene["objects"], "LevelPhase2")["children"] = [
        lg.item_variant(i, "Raft", raft) for i in range(len(lg.ITEM_SHAPES))]
    manager = find(scene["objects"], "PlayerManager")["components"][0]["PlayerManager"]
    manager["movementSpeed"] = lg.r(manager["movementSpeed"] * drag)
    manager["rotationSpeed"] = lg.r(manager["rotationSpeed"] * drag)
    if level.get("aiming"):
        for name in ("Arrow1", "Arrow2"):
            backward_arrow(find(scene["objects"], name))
        manager["shootingPower"] = -manager["shootingPower"]
        # Pitched over, the arrow's up axis points down: a turn the other way round keeps a drag
        # to the right turning the arrow to the right.
        manager["rotationSpeed"] = -manager["rotationSpeed"]
    return scene


def looking_away(scene):
    """The scene with phase one's camera turned 40 degrees to the left, where the gate of seed 1
    (on the right) is out of its view."""
    cam = find(scene["objects"], "CamPhase1")
    pitch, _, roll = cam["transform"]["rotation"]
    cam["transform"]["rotation"] = [pitch, -40.0, roll]
    return scene


def fixture_outputs():
    scenes = {"OffCentre": fixture_scene(OFF_CENTRE), "AimOffCentre": fixture_scene(AIM_OFF_CENTRE),
              "OffCentreTouchy": fixture_scene(OFF_CENTRE, TOUCHY),
              "AimOffCentreTouchy": fixture_scene(AIM_OFF_CENTRE, TOUCHY),
              "SideBySide": fixture_scene(SIDE_BY_SIDE), "ZeroSideGate": fixture_scene(ZERO_SIDE_GATE),
              "OffCentreLookingAway": looking_away(fixture_scene(OFF_CENTRE)),
              "MovingPit": fixture_scene(MOVING_PIT), "Sinkhole": with_sinkhole(fixture_scene(SIDE_BY_SIDE))}
    shipped = lg.outputs()
    files = {f"scenes/{name}.json": scene for name, scene in scenes.items()}
    for name in sorted(te.templates_named(list(scenes.values()))):
        files[f"templates/{name}.json"] = copy.deepcopy(shipped[f"templates/{name}.json"])
    used = te.strings_in([files[k] for k in files])
    for rel, doc in shipped.items():
        if rel.startswith("materials/") and rel[len("materials/"):-len(".json")] in used:
            files[rel] = doc
    return files


def main():
    ap = argparse.ArgumentParser(description="Writes the built-in players' end-to-end fixture content.")
    ap.add_argument("--check", action="store_true", help="fail when the fixture files differ")
    args = ap.parse_args()
    return lg.write_outputs(fixture_outputs(), FIXTURE_DIR, args.check, "tools/levelgen/steer_fixtures.py")


if __name__ == "__main__":
    sys.exit(main())
