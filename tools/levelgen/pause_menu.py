"""The pause menu the window run keeps over every scene (templates/PauseMenu.json): a canvas above
the level's, a dimmed backdrop that takes every touch while paused, and RESUME, RESTART and QUIT.
Escape opens and closes it; the PauseMenu component on the root runs it."""

import screens as s

PANEL_BLUE = "#3B82C4"


def _control(name, method, text, color, y):
    return s.ui(name, s.CENTRE, (0, y), (620, 160),
                comps=[s.image("Pill", color, raycast=True),
                       {"Button": {"onClick": {"object": "PauseMenu", "component": "PauseMenu", "method": method}}}],
                children=[s.ui("Caption", comps=[s.label(text, 70), s.shadow(3)])])


def pause_menu_template():
    panel = s.ui("Panel", children=[
        s.ui("Backdrop", comps=[s.image("", s.DIM, raycast=True)]),
        # Below the band of phase three's height and best counters, which stay on screen behind.
        s.ui("Title", s.CENTRE, (0, 300), (800, 150), comps=[s.label("PAUSED", 110), s.shadow(5)]),
        _control("Resume", "OnClickResume", "RESUME", s.GREEN, 80),
        _control("Restart", "OnClickRestart", "RESTART", s.ORANGE, -120),
        _control("Quit", "OnClickQuit", "QUIT", s.RED, -320),
        # The menu writes the hint for the input in use: the Escape key, or a touch.
        s.ui("Hint", s.CENTRE, (0, -480), (900, 80), comps=[s.label("Esc to resume", 44, "#FFFFFFC0")]),
    ])
    return {
        "name": "PauseMenu", "layer": s.LAYER_UI,
        "components": [
            {"Canvas": {"sortingOrder": 100}},
            {"CanvasScaler": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920],
                              "screenMatchMode": "MatchWidthOrHeight", "matchWidthOrHeight": 1}},
            {"CanvasScaleOnly": {"mainCanvas": "PauseMenu"}},
            {"PauseMenu": {"panel": "PauseMenu/Panel",
                           "hint": {"object": "PauseMenu/Panel/Hint", "component": "TextLabel"}}},
        ],
        "children": [panel],
    }


def extra_files():
    return {"templates/PauseMenu.json": pause_menu_template()}
