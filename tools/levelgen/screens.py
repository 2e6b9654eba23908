"""The level's screens: the canvas with the main menu, HUD, pre-win, win and lose screens, the
UIManager that runs them, the event system, and the pictures they show (content/pictures/).

The canvas is designed for 1080 x 1920 canvas units (9:16). CanvasScaleOnly matches the height on
screens as wide as that or wider and the width on narrower ones, so every screen keeps a column
1080 units wide; elements hang from the top or stand on the bottom edge.

Drawing order is child order, and every text lies above every picture: a panel never covers the
text of another, which is why the pre-win panel (the height counter) comes after the win panel's
dimmed backdrop.

Sections:
    helpers     rect-transformed objects, labels, images, buttons
    screens     main menu, HUD, the second-touch prompt, win (pre-win and win panels), lose
    canvas      the canvas, its scaler, the UIManager and its references
    pictures    the flat-shape pictures
"""

LAYER_UI = 5

# Colours.
WHITE = "#FFFFFF"
SHADE = "#22313F"        # pills behind counters over the 3D scene: solid, so nothing behind reads through
DIM = "#000000A6"        # backdrop of the lose screen
BRIGHT = "#FFF3C42E"     # the win's wash: warm light over the day sky
BAND = "#22313FE6"       # the band under phase three's counters
PRE_WIN_BAND = 340       # canvas units the band reaches down from the top
GOLD = "#FFD23F"
GREEN = "#34C759"
ORANGE = "#FF9500"
RED = "#E5484D"

# ---------------------------------------------------------------------------------------------
# helpers
# ---------------------------------------------------------------------------------------------

TOP = ([0.5, 1], [0.5, 1])
BOTTOM = ([0.5, 0], [0.5, 0])
CENTRE = ([0.5, 0.5], [0.5, 0.5])
TOP_LEFT = ([0, 1], [0, 1])
TOP_RIGHT = ([1, 1], [1, 1])
LEFT = ([0, 0.5], [0, 0.5])
RIGHT = ([1, 0.5], [1, 0.5])
STRETCH = ([0, 0], [1, 1])


def rect(anchors, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"RectTransform": {"anchorMin": anchors[0], "anchorMax": anchors[1], "pivot": list(pivot),
                              "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def ui(name, anchors=STRETCH, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5), comps=(), children=(),
       active=None, scale=None):
    o = {"name": name, "layer": LAYER_UI}
    if active is not None:
        o["active"] = active
    if scale is not None:
        o["transform"] = {"scale": [scale, scale, scale]}
    o["components"] = [rect(anchors, pos, size, pivot)] + list(comps)
    if children:
        o["children"] = list(children)
    return o


def label(text, size, color=WHITE, align="MiddleCenter"):
    return {"TextLabel": {"text": text, "color": color, "fontSize": size, "alignment": align}}


def image(sprite="", color=WHITE, raycast=False):
    return {"Image": {"sprite": sprite, "color": color, "raycastTarget": raycast}}


def shadow(distance=4, alpha="66"):
    return {"Shadow": {"effectColor": "#000000" + alpha, "effectDistance": [distance, -distance]}}


def button(method):
    return {"Button": {"onClick": {"object": "Canvas", "component": "UIManager", "method": method}}}


def icon(name, sprite, anchors=CENTRE, pos=(0, 0), size=(80, 80)):
    return ui(name, anchors, pos, size, comps=[image(sprite)])


def big_button(name, method, text, color, sprite, pos):
    """A wide rounded control with a caption and an icon; it starts at scale 0 and grows in."""
    return ui(name, BOTTOM, pos, (600, 170), scale=0, comps=[image("Pill", color, raycast=True), button(method)],
              children=[
                  ui("Caption", STRETCH, (-40, 0), (-120, 0), comps=[label(text, 72), shadow(3)]),
                  icon("Icon", sprite, RIGHT, (-85, 0), (90, 90)),
              ])


def title(name, text, color, pos=(0, 130)):
    """The headline of an end screen: big lettering with a deep shadow, grown in from nothing. It
    has no pill behind it, so it never reads as one more button beside the screen's control."""
    return ui(name, CENTRE, pos, (1040, 190), scale=0,
              children=[ui("Text", STRETCH, comps=[label(text, 96, color), shadow(7, "B3")])])


def counter_pill(name, corner, sprite, text, font_size=58, text_width=226, height=100, margin=24):
    """A shaded pill in a top corner of the screen (`corner` -1 left, 1 right): an icon, then the
    number. The object's own rectangle is the number's room, right of the icon, so a long number
    ("1234", "12/30") never slides under it; the pill's shape and the icon are children that
    reach out from it. The label is on the pill's own object, so hiding the label hides its
    pill."""
    icon_size = height * 0.72
    lead = height * 0.16 + icon_size + 8   # the pill's left end to the number's room
    pad = height * 0.22                    # the number's room to the pill's right end
    if corner < 0:
        anchors, pivot, pos = TOP_LEFT, (0, 1), (margin + lead, -margin)
    else:
        anchors, pivot, pos = TOP_RIGHT, (1, 1), (-margin - pad, -margin)
    return ui(name, anchors, pos, (text_width, height), pivot=pivot,
              comps=[label(text, font_size), shadow(3)], children=[
                  ui("Back", STRETCH, ((pad - lead) / 2, 0), (lead + pad, 0), comps=[image("Pill", SHADE)]),
                  icon("Icon", sprite, LEFT, (-lead + height * 0.16 + icon_size / 2, 0), (icon_size, icon_size)),
              ])


# ---------------------------------------------------------------------------------------------
# screens
# ---------------------------------------------------------------------------------------------

def main_menu(level):
    steering = "Drag to aim the arrow" if level.get("aiming", False) else "Drag to steer the truck"
    switch = lambda name, method, sprite, x: ui(
        name, TOP_LEFT, (x, -56), (132, 132), pivot=(0, 1),
        comps=[image("Round", SHADE, raycast=True), button(method)],
        children=[icon("Icon", sprite, STRETCH, size=(-44, -44))])
    return ui("MainMenu", children=[
        # Above the prompt rather than over the far rows, whose signs the player reads first.
        ui("Level", BOTTOM, (0, 745), (900, 150), comps=[label("Level 1", 116), shadow(5)]),
        switch("SoundSwitch", "OnClickSwitchAudioStatus", "SoundOn", 48),
        switch("VibrationSwitch", "OnClickSwitchHapticStatus", "VibrationOn", 204),
        ui("Coins", TOP_RIGHT, (-48, -62), (320, 120), pivot=(1, 1), comps=[image("Pill", SHADE)], children=[
            icon("Icon", "Coin", LEFT, (64, 0), (88, 88)),
            ui("Count", STRETCH, (48, 0), (-136, 0), comps=[label("50", 64), shadow(3)]),
        ]),
        # Over the empty top of the track, below its first row: the signs read before the touch.
        ui("TapToPlay", BOTTOM, (0, 600), (1000, 130), comps=[label("TAP TO PLAY", 92), shadow(5)]),
        ui("Hint", BOTTOM, (0, 500), (1000, 80), comps=[label(steering, 46, "#FFFFFFE0"), shadow(3)]),
    ])


def hud():
    # The pills stand in the top corners, clear of the middle of the screen's top, where phase
    # one's view shows truck two and the yard, and phase two's the item.
    return ui("Hud", active=False, children=[
        counter_pill("TruckLogs", -1, "LogEnd", "10"),
        counter_pill("Gathered", 1, "Stack", "0"),
        counter_pill("Building", 1, "House", "0/0"),
    ])


def tap_prompt():
    """"TAP!" over a hand pointing down at truck two, pulsing while truck two waits for the
    player's second touch. The UIManager shows it when truck two is ready, hides it at the touch,
    and stands it over truck two as the camera shows it: anchored at the canvas's lower left, its
    pivot (the fingertip) at the bottom. It takes no touches: they go through to the touch area."""
    pulse = {"name": "pulse", "length": 0.8, "loop": True,
             "tracks": [{"path": "Hand", "property": "scale", "keys": [[0, 1], [0.4, 0.86], [0.8, 1]]},
                        {"path": "Text", "property": "scale", "keys": [[0, 1], [0.4, 1.12], [0.8, 1]]}]}
    anim = {"Animator": {"controller": {"parameters": [], "clips": [pulse],
                                        "states": [{"name": "Pulse", "clip": "pulse"}], "transitions": []}}}
    return ui("TapPrompt", ([0, 0], [0, 0]), (540, 220), (420, 440), pivot=(0.5, 0), active=False,
              comps=[anim], children=[
                  ui("Text", TOP, (0, -70), (420, 140), comps=[label("TAP!", 132, GOLD), shadow(6, "99")]),
                  ui("Hand", BOTTOM, (0, 0), (260, 280), pivot=(0.5, 0),
                     comps=[image("TapHand"), shadow(5, "80")]),
              ])


def win_screen():
    # A light, warm wash over the bright day sky and the confetti: the scene stays in view.
    win_panel = ui("WinPanel", active=False, children=[
        ui("Backdrop", comps=[image("", BRIGHT, raycast=True)]),
        title("WinLogo", "LEVEL COMPLETE", GOLD),
        # The height counter above (the pre-win panel's) counts the score up again from nothing.
        ui("NewBest", CENTRE, (0, -20), (700, 100), active=False,
           comps=[label("NEW BEST!", 80, RED), shadow(5, "99")]),
        ui("Level", CENTRE, (0, -140), (800, 100), comps=[label("Level 1", 64), shadow(3)]),
        big_button("ContinueButton", "OnClickNextLevel", "CONTINUE", GREEN, "Next", (0, 430)),
    ])
    # After the win panel, so the height stays bright above the backdrop.
    # The height and best counters stand on a band across the top of the screen: the bonus lines
    # come down into view from the top as the tower climbs, and pass behind the band rather than
    # across the counters. The height panel grows with the tower to 1.45 times its size, within
    # the band.
    pre_win = ui("PreWinPanel", active=False, children=[
        ui("Band", ([0, 1], [1, 1]), (0, 0), (0, PRE_WIN_BAND), pivot=(0.5, 1), comps=[image("", BAND)]),
        ui("HeightPanel", TOP, (0, -116), (460, 156), comps=[image("Pill", SHADE)], children=[
            ui("Height", STRETCH, comps=[label("0 ft", 100), shadow(5)]),
        ]),
        ui("BestPanel", TOP, (0, -282), (380, 80), comps=[image("Pill", SHADE)], children=[
            ui("Best", STRETCH, comps=[label("Best: 0", 50, GOLD), shadow(3)]),
        ]),
    ])
    return ui("Win", active=False, children=[win_panel, pre_win])


def lose_screen():
    return ui("Lose", active=False, children=[
        ui("Backdrop", comps=[image("", DIM, raycast=True)]),
        title("LoseLogo", "LEVEL FAILED", RED),
        ui("Level", CENTRE, (0, -20), (800, 100), comps=[label("Level 1", 64), shadow(3)]),
        # Why: how far short of the item, and what took the most logs.
        ui("Reason", CENTRE, (0, -190), (1000, 200), comps=[label("", 60, "#FFE9C7"), shadow(3)]),
        big_button("RestartButton", "OnClickRestart", "RETRY", ORANGE, "Restart", (0, 430)),
    ])


# ---------------------------------------------------------------------------------------------
# canvas
# ---------------------------------------------------------------------------------------------

def ui_manager():
    c = "Canvas/"
    lbl = lambda path: {"object": c + path, "component": "TextLabel"}
    img = lambda path: {"object": c + path, "component": "Image"}
    return {"UIManager": {
        "mainMenu": c + "MainMenu",
        "hud": c + "Hud",
        "lose": c + "Lose",
        "win": c + "Win",
        "input": "TouchArea",
        "levelnum": lbl("MainMenu/Level"),
        "playerAllMoney": lbl("MainMenu/Coins/Count"),
        "hapticStatus": img("MainMenu/VibrationSwitch/Icon"),
        "hapticOn": "VibrationOn",
        "hapticOff": "VibrationOff",
        "audioStatus": img("MainMenu/SoundSwitch/Icon"),
        "audioOn": "SoundOn",
        "audioOff": "SoundOff",
        "playerWoodRemainning": lbl("Hud/TruckLogs"),
        "secondStackWood": lbl("Hud/Gathered"),
        "itemWoodRemainning": lbl("Hud/Building"),
        "levelnumLose": lbl("Lose/Level"),
        "restartButton": c + "Lose/RestartButton",
        "loseLogo": c + "Lose/LoseLogo",
        "preWinPanel": c + "Win/PreWinPanel",
        "winPanel": c + "Win/WinPanel",
        "levelnumWin": lbl("Win/WinPanel/Level"),
        "height": lbl("Win/PreWinPanel/HeightPanel/Height"),
        "bestheight": lbl("Win/PreWinPanel/BestPanel/Best"),
        "heightPanel": c + "Win/PreWinPanel/HeightPanel",
        "continueButton": c + "Win/WinPanel/ContinueButton",
        "winLogo": c + "Win/WinPanel/WinLogo",
        "winScore": lbl("Win/PreWinPanel/HeightPanel/Height"),
        "newBest": c + "Win/WinPanel/NewBest",
        "loseReason": lbl("Lose/Reason"),
        "tapPrompt": c + "TapPrompt",
        "tapPromptTarget": "Truck2",
    }}


def ui_objects(level):
    canvas = {
        "name": "Canvas", "layer": LAYER_UI,
        "components": [
            {"Canvas": {"sortingOrder": 0}},
            {"CanvasScaler": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 1}},
            {"CanvasScaleOnly": {"mainCanvas": "Canvas"}},
            ui_manager(),
        ],
        "children": [main_menu(level), hud(), tap_prompt(), win_screen(), lose_screen()],
    }
    events = {"name": "EventSystem", "components": [{"EventSystem": {"pixelDragThreshold": 10}}]}
    return [canvas, events]


# ---------------------------------------------------------------------------------------------
# pictures
# ---------------------------------------------------------------------------------------------

BARK = "#7A4A22"
WOOD = "#E9C27E"
RING = "#C8964F"


def log_end(cx, cy, r):
    return [
        {"circle": [cx, cy, r], "color": BARK},
        {"circle": [cx, cy, r * 0.8], "color": WOOD},
        {"circle": [cx, cy, r * 0.55], "stroke": max(r * 0.07, 1.5), "color": RING},
        {"circle": [cx, cy, r * 0.25], "stroke": max(r * 0.07, 1.5), "color": RING},
    ]


def speaker():
    return [
        {"rect": [12, 37, 32, 63], "radius": 4},
        {"polygon": [[28, 37], [54, 16], [54, 84], [28, 63]]},
    ]


def phone():
    return [
        {"rect": [33, 12, 67, 88], "radius": 9, "stroke": 7},
        {"rect": [45, 20, 55, 24], "radius": 2},
    ]


def picture(shapes, size=(100, 100), fit="Contain"):
    return {"size": list(size), "fit": fit, "shapes": shapes}


PICTURES = {
    # Rounded ends for any width: the corners keep their size, the middle stretches.
    "Pill": picture([{"rect": [0, 0, 120, 120], "radius": 60}], (120, 120), "Slice"),
    "Round": picture([{"circle": [50, 50, 50]}]),
    "SoundOn": picture(speaker() + [
        {"ring": [54, 50, 16], "width": 7, "from": -48, "to": 48},
        {"ring": [54, 50, 31], "width": 7, "from": -50, "to": 50},
    ]),
    "SoundOff": picture(speaker() + [
        {"line": [[66, 37], [90, 63]], "width": 8},
        {"line": [[66, 63], [90, 37]], "width": 8},
    ]),
    "VibrationOn": picture(phone() + [
        {"line": [[21, 36], [21, 64]], "width": 6},
        {"line": [[9, 42], [9, 58]], "width": 6},
        {"line": [[79, 36], [79, 64]], "width": 6},
        {"line": [[91, 42], [91, 58]], "width": 6},
    ]),
    "VibrationOff": picture(phone() + [
        {"line": [[16, 14], [84, 86]], "width": 8},
    ]),
    "Coin": picture([
        {"circle": [50, 50, 48], "color": "#E8A317"},
        {"circle": [50, 50, 40], "color": "#FFCE3A"},
        {"circle": [50, 50, 30], "stroke": 5, "color": "#E8A317"},
        {"rect": [45, 34, 55, 66], "radius": 4, "color": "#E8A317"},
    ]),
    "LogEnd": picture(log_end(50, 50, 48)),
    "Stack": picture(log_end(27, 27, 25) + log_end(73, 27, 25) + log_end(50, 69, 25)),
    "House": picture([
        {"polygon": [[8, 50], [50, 90], [92, 50]], "color": "#E5484D"},
        {"rect": [20, 10, 80, 54], "color": WOOD},
        {"rect": [42, 10, 58, 38], "radius": 3, "color": BARK},
    ]),
    # A hand pointing down, its fingertip at the bottom of the picture.
    "TapHand": picture([
        {"rect": [26, 46, 82, 96], "radius": 18},                   # the fist
        {"rect": [40, 2, 60, 64], "radius": 10},                    # the pointing finger
        {"rect": [14, 58, 32, 84], "radius": 9},                    # the thumb
        {"line": [[62, 62], [62, 92]], "width": 3, "color": "#C9CED6"},
        {"line": [[72, 62], [72, 92]], "width": 3, "color": "#C9CED6"},
        {"rect": [40, 2, 60, 18], "radius": 9, "color": "#F2F4F7"},  # the nail side of the tip
    ]),
    "Restart": picture([
        {"ring": [50, 50, 30], "width": 12, "from": 70, "to": 360},
        {"polygon": [[64, 54], [96, 54], [80, 76]]},
    ]),
    "Next": picture([
        {"polygon": [[28, 16], [80, 50], [28, 84], [40, 50]]},
    ]),
}


def extra_files():
    return {f"pictures/{name}.json": doc for name, doc in PICTURES.items()}
