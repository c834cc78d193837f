#!/usr/bin/python3
"""Fails when a file of one room of tools/ includes a room above it (tools/README.md gives the order), or when a
file sits in tools/ outside every room. Prints each offending include as FILE:LINE: room -> room."""
import pathlib
import re
import sys

ORDER = ["common", "grade", "images", "session", "render", "lut", "editor", "cli"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"tools/([a-z_]+)/')

tools = pathlib.Path(sys.argv[1])
faults = []
for path in sorted(tools.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    room = path.relative_to(tools).parts[0]
    if room not in ORDER:
        faults.append(f"{path}: outside every room of tools/ ({', '.join(ORDER)})")
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if match and match.group(1) in ORDER and ORDER.index(match.group(1)) > ORDER.index(room):
            faults.append(f"{path}:{number}: {room} includes {match.group(1)}, a room above it")
print("\n".join(faults) if faults else f"tools/: every include goes to its own room or one below")
sys.exit(1 if faults else 0)
