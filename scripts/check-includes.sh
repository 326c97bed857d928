#!/usr/bin/env bash
# Fails when an include goes against the layers: an engine room including a room above it
# (or one beside it), any file outside tests and benchmarks reaching into another room's
# internal/, the engine including the framework or the game, or the framework the game.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
git ls-files -z -- '*.cpp' '*.h' | python3 -c '
import re, sys

# The rooms of engine/, bottom first; a room includes only rooms on a lower line.
# docs/ARCHITECTURE.md draws the same order.
ORDER = """
core
serialization
assets
input physics audio
graphics
ui tween
animation
backend
"""
level = {room: n for n, line in enumerate(ORDER.strip().splitlines()) for room in line.split()}
framework = ("Corvane/", "Analytics/")
game = ("TheGame/", "content/", "app/")
include = re.compile(r"^\s*#\s*include\s*\"([^\"]+)\"")
faults = []
for path in sys.stdin.read().split("\0"):
    if not path:
        continue
    parts = path.split("/")
    room = parts[1] if parts[0] == "engine" and len(parts) > 2 else None
    if room is not None and room not in level:
        faults.append(f"{path}: the room {room} is not in the order of scripts/check-includes.sh")
        continue
    checked = not path.startswith(("tests/", "bench/"))
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            m = include.match(line)
            if not m:
                continue
            target = m.group(1)
            where = f"{path}:{number}: {target}"
            tparts = target.split("/")
            troom = tparts[1] if tparts[0] == "engine" and len(tparts) > 2 else None
            if checked and "internal" in tparts[:-1]:
                owner = "/".join(tparts[: tparts.index("internal")])
                if not path.startswith(owner + "/"):
                    faults.append(f"{where}: another room\u2019s internal/")
            if room is not None:
                if target.startswith(framework + game):
                    faults.append(f"{where}: the engine includes the framework or the game")
                elif troom is not None and troom != room and level.get(troom, -1) >= level[room]:
                    faults.append(f"{where}: {room} may not include {troom}, which is not below it")
            elif path.startswith(framework) and target.startswith(game):
                faults.append(f"{where}: the framework includes the game")
for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(f"{len(faults)} include(s) against the layers")
print("includes: ok")
'
