"""The map's rollout as groups of rows of parameters, from its dialog template's layout."""


def _inside(item, box):
    cx, cy = item["x"] + item["width"] / 2, item["y"] + item["height"] / 2
    return box["x"] <= cx <= box["x"] + box["width"] and box["y"] <= cy <= box["y"] + box["height"]


def groups(layout, wanted):
    """[(title, [[names of one row], ...]), ...]: the rollout's group boxes in order, each with the parameters of
    the controls inside it, rows top to bottom and left to right as the template places them; the controls in no
    box come first, under the rollout's title. Each name in `wanted` appears once, at its first control."""
    boxes = [item for item in layout["items"] if item["kind"] == "group"]
    placed = {}
    for item in layout["items"]:
        name = item.get("parameter", {}).get("name")
        if name not in wanted or name in placed:
            continue
        box = next((i for i, b in enumerate(boxes) if _inside(item, b)), -1)
        placed[name] = (box, item["y"], item["x"])
    result = []
    for index, title in [(-1, layout["title"])] + [(i, b["text"].rstrip(":")) for i, b in enumerate(boxes)]:
        members = sorted((y, x, name) for name, (box, y, x) in placed.items() if box == index)
        rows = []
        for y, x, name in members:
            # Controls within a text line's height of each other share a row.
            if rows and abs(y - rows[-1][0]) <= 8:
                rows[-1][1].append(name)
            else:
                rows.append((y, [name]))
        if rows:
            result.append((title, [names for _, names in rows]))
    return result
