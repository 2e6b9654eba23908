"""Decorations of every level: clouds and props that move."""


def scenery_objects(level):
    return []


def extra_files():
    return {}
