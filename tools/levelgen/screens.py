"""The level's screens: the canvas with the main menu, HUD, pre-win, win and lose screens."""


def ui_objects(level):
    return []


def extra_files():
    return {}
