"""The level's answers to the player's moves: the FeedbackManager and what it shows.

Sections:
    effects     the world-space particle systems the manager moves to each event and emits from
    pops        the pool of labels that pop over a gate, a bonus line or the finished item
    object      answer_objects(level), added to every level scene

Every effect here seeds its own random stream (useAutoRandomSeed off), so adding or changing one
never moves the draws the game makes (gate rolls, log timings): play stays the same. None of them
plays by itself; the manager emits a burst where the event is.
"""

import levelgen as lg

POP_COUNT = 8        # pops showing at once at most: the oldest gives way to the newest
POP_SIZE = 1.1       # world units, a gate's pop at its scale 1 (the manager scales bonus pops up)


def effect(name, seed, **fields):
    base = dict(duration=1.0, looping=False, rateOverTime=0, simulationSpace="World", useAutoRandomSeed=False,
                randomSeed=seed)
    base.update(fields)
    return lg.particles(name, (0, -50, 0), **base)


def effects():
    return [
        # A bright soft spot that swells and fades in a blink: the gate's and the wall's flash.
        effect("Flash", 1, startLifetime=[0.18, 0.18], startSpeed=[0, 0], startSize=[2.6, 2.6],
               startColor={"min": "#FFFFFFE6", "max": "#FFF4C0E6"}, shape="Sphere", shapeRadius=0.01,
               sizeOverLifetimeEnd=1.6, colorOverLifetimeEnd=[1, 1, 1, 0], maxParticles=12),
        # Dust thrown up where a log drops out of play.
        effect("Puff", 2, startLifetime=[0.35, 0.6], startSpeed=[0.8, 1.8], startSize=[0.35, 0.6],
               startColor={"min": "#D9CBB0", "max": "#F4EDE0"}, gravityModifier=-0.1, shape="Sphere",
               shapeRadius=0.2, sizeOverLifetimeEnd=1.8, colorOverLifetimeEnd=[1, 1, 1, 0], maxParticles=200),
        # A dark gust where a log catches fire.
        effect("Smoke", 3, startLifetime=[0.5, 0.8], startSpeed=[0.6, 1.4], startSize=[0.3, 0.55],
               startColor={"min": "#3A3430", "max": "#6B625A"}, gravityModifier=-0.25, shape="Sphere",
               shapeRadius=0.2, sizeOverLifetimeEnd=2.0, colorOverLifetimeEnd=[1, 1, 1, 0], maxParticles=200),
        # A wall giving way: splinters and dust flung down the track.
        effect("Burst", 4, startLifetime=[0.6, 1.2], startSpeed=[3.0, 7.0], startSize=[0.12, 0.3],
               startColor={"min": "#F0C890", "max": "#8A5A32"}, gravityModifier=1.0, shape="Sphere",
               shapeRadius=0.8, sizeOverLifetimeEnd=0.7, maxParticles=180),
        # Gold sparks round a bonus line.
        effect("Sparkle", 5, startLifetime=[0.5, 0.9], startSpeed=[2.0, 4.5], startSize=[0.1, 0.2],
               startColor={"min": "#FFD23F", "max": "#FFF6C8"}, gravityModifier=0.3, shape="Sphere",
               shapeRadius=0.6, sizeOverLifetimeEnd=0.3, maxParticles=160),
    ] + confetti()


# The celebration's confetti: four colours, each its own system, thrown up and out together; big
# flakes that tumble down slowly, not the dots of a spark.
CONFETTI_COLOURS = [("Red", "#FF3B5C", "#FF7A8E"), ("Gold", "#FFC21A", "#FFE680"),
                    ("Green", "#2ED47A", "#8CF0B8"), ("Blue", "#2F9BFF", "#8FD0FF")]


def confetti():
    out = []
    for k, (name, lo, hi) in enumerate(CONFETTI_COLOURS):
        c = effect(f"Confetti{name}", 10 + k, startLifetime=[2.2, 3.2], startSpeed=[5.0, 9.0],
                   startSize=[0.13, 0.24], startColor={"min": lo, "max": hi}, gravityModifier=0.9,
                   shape="Cone", shapeAngle=55, shapeRadius=0.6, maxParticles=400)
        c["transform"]["rotation"] = [-90, 0, 0]  # the cone opens upwards
        out.append(c)
    return out


def pops():
    # The renderer draws later children first: the dark copies come after the pops, so they go
    # under them.
    return ([lg.text(f"Pop{k}", (0, -50, 0), "", size=POP_SIZE, color="#FFD23F") for k in range(POP_COUNT)] +
            [lg.text(f"PopShadow{k}", (0, -50, 0), "", size=POP_SIZE, color="#1A120A") for k in range(POP_COUNT)])


def answer_objects(level):
    root = "Answers"
    fields = dict(
        popLabels=[{"object": f"{root}/Pop{k}", "component": "TextLabel"} for k in range(POP_COUNT)],
        popShadows=[{"object": f"{root}/PopShadow{k}", "component": "TextLabel"} for k in range(POP_COUNT)],
        flash=f"{root}/Flash", puff=f"{root}/Puff", smoke=f"{root}/Smoke", burst=f"{root}/Burst",
        sparkle=f"{root}/Sparkle",
        confetti=[{"object": f"{root}/Confetti{name}", "component": "ParticleSystem"}
                  for name, _, _ in CONFETTI_COLOURS],
    )
    for key, value in fields.items():
        if isinstance(value, str):
            fields[key] = {"object": value, "component": "ParticleSystem"}
    return [lg.obj(root, comps=[lg.comp("FeedbackManager", **fields)], children=effects() + pops())]
