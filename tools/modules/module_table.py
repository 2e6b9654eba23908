"""The module table the build writes (build folder's modules.json): each module's folder and the
links its CMake targets declare. Shared by the layering check and the picture of the modules."""
import json
import re

# Third-party headers, by how their include paths start, and the target that brings them.
THIRD_PARTY = [
    (re.compile(r"^nlohmann/"), "nlohmann_json::nlohmann_json", "nlohmann-json"),
    (re.compile(r"^SDL"), "timberyard_sdl_headers", "SDL"),
    (re.compile(r"^epoxy/"), "timberyard_epoxy_headers", "epoxy"),
    (re.compile(r"^stb"), "timberyard_stb", "stb"),
    (re.compile(r"^(bt|LinearMath/|BulletCollision/|BulletDynamics/)"), "PkgConfig::BulletPC", "Bullet"),
    (re.compile(r"^CLI/"), "CLI11::CLI11", "CLI11"),
    (re.compile(r"^simdjson"), "simdjson::simdjson", "simdjson"),
]
# What the documents call each linked target that is not a module.
TARGET_NAMES = {target: name for _, target, name in THIRD_PARTY}
TARGET_NAMES["Threads::Threads"] = "threads"


def load(path):
    """{module folder: {"targets": [...], "links": {linked target: public?}}} in build order."""
    with open(path, encoding="utf-8") as f:
        raw = json.load(f)
    table = {}
    for folder, entry in raw.items():
        links = {}
        for link in entry["links"]:
            target = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link["target"])
            if not target:
                continue
            links[target] = links.get(target, False) or link["public"]
        table[folder] = {"targets": entry["targets"].split(";"), "links": links}
    return table


def target_to_module(table):
    return {t: folder for folder, entry in table.items() for t in entry["targets"]}


def module_links(table, folder):
    """The modules and third-party names a module links: {name: public?}, modules first."""
    owners = target_to_module(table)
    mods, third = {}, {}
    own = set(table[folder]["targets"])
    for target, public in table[folder]["links"].items():
        if target in own:
            continue
        if target in owners:
            mods[owners[target]] = mods.get(owners[target], False) or public
        elif target in TARGET_NAMES:
            third[TARGET_NAMES[target]] = public
    return mods, third
