#!/usr/bin/env python3
"""Holds the code to the module table the build declares: every #include of another module (or of
a third-party library) in engine/, game/ and app/ must be one its module links, and the table in
docs/architecture.md must say what the build says.

    check_layers.py SOURCE_DIR BUILD_DIR/modules.json

Each fault is a line naming the file, the line and the include, or the module and the document."""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "modules"))
import module_table  # noqa: E402

# Linked where the machine has it (the build runs without): the document may name it or not.
OPTIONAL = {"simdjson"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def module_of(path, folders):
    """The module folder a repository path belongs to (longest match), or None."""
    best = None
    for f in folders:
        if path == f or path.startswith(f + "/"):
            if best is None or len(f) > len(best):
                best = f
    return best


def check_includes(src, table):
    faults = []
    folders = list(table)
    linked_anywhere = {t for e in table.values() for t in e["links"]}
    for top in ("engine", "game", "app"):
        for d, _, files in os.walk(os.path.join(src, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.relpath(os.path.join(d, name), src)
                mine = module_of(path, folders)
                if mine is None:
                    faults.append(f"{path}: in no module of the build's table")
                    continue
                mods, third = module_table.module_links(table, mine)
                public_only = name.endswith(".h")
                with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        inc = m.group(1)
                        other = module_of(inc, folders)
                        if other is not None:
                            if other == mine:
                                continue
                            if other not in mods:
                                faults.append(f"{path}:{number}: includes {inc}, but {mine} may not call {other}")
                            elif public_only and not mods[other]:
                                faults.append(f"{path}:{number}: header includes {inc}, but {mine} links {other} "
                                              "PRIVATE (make it PUBLIC, or include it in the source only)")
                            continue
                        for pattern, target, shown in module_table.THIRD_PARTY:
                            if pattern.match(inc) and target in linked_anywhere:
                                if shown not in third:
                                    faults.append(f"{path}:{number}: includes {inc}, but {mine} does not link {shown}")
                                elif public_only and not third[shown]:
                                    faults.append(f"{path}:{number}: header includes {inc}, but {mine} links "
                                                  f"{shown} PRIVATE")
                                break
    return faults


def documented(src):
    """docs/architecture.md's table: {module: (headers set, sources set)}."""
    doc = os.path.join(src, "docs", "architecture.md")
    rows = {}
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    start = text.find("<!-- module table -->")
    end = text.find("<!-- end of module table -->")
    if start < 0 or end < 0:
        return None
    for line in text[start:end].splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        names = [set(n.strip().strip("`") for n in c.split(",") if n.strip() and n.strip() != "–") for c in cells[1:]]
        rows[cells[0].strip("`")] = (names[0] - OPTIONAL, names[1] - OPTIONAL)
    return rows


def check_document(src, table):
    rows = documented(src)
    if rows is None:
        return ["docs/architecture.md: no module table (between <!-- module table --> and "
                "<!-- end of module table -->)"]
    faults = []
    for folder in table:
        mods, third = module_table.module_links(table, folder)
        links = {n: p for n, p in {**mods, **third}.items() if n not in OPTIONAL}
        want = ({n for n, p in links.items() if p}, {n for n, p in links.items() if not p})
        if folder not in rows:
            faults.append(f"docs/architecture.md: module table has no row for {folder}")
        elif rows[folder] != want:
            faults.append(f"docs/architecture.md: module table says {folder} calls "
                          f"{sorted(rows[folder][0])} from headers and {sorted(rows[folder][1])} from sources; "
                          f"the build links {sorted(want[0])} PUBLIC and {sorted(want[1])} PRIVATE")
    for folder in rows:
        if folder not in table:
            faults.append(f"docs/architecture.md: module table names {folder}, which the build does not have")
    return faults


def table_rows(table):
    """The module table as docs/architecture.md holds it."""
    lines = ["| module | its headers may include | its sources may include besides |", "|---|---|---|"]
    for folder in table:
        mods, third = module_table.module_links(table, folder)
        links = {**mods, **third}
        cell = lambda public: ", ".join(f"`{n}`" for n, p in links.items() if p == public) or "–"
        lines.append(f"| `{folder}` | {cell(True)} | {cell(False)} |")
    return "\n".join(lines)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--table":
        print(table_rows(module_table.load(sys.argv[2])))
        return 0
    if len(sys.argv) != 3:
        print("usage: check_layers.py SOURCE_DIR MODULES_JSON", file=sys.stderr)
        return 2
    src, path = sys.argv[1], sys.argv[2]
    table = module_table.load(path)
    faults = check_includes(src, table) + check_document(src, table)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layering: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(f"layering: {len(table)} modules, every include is one its module links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
