#!/usr/bin/env python3
"""Writes resources/family/contract.json: knob sheet grids and cap-cell positions, lamp and header key.

The cap cell of frame f is placed around the pointer at that rotation; the rows pinned below keep the
positions the sheets were first laid out with. Run it by hand after changing the knob geometry; the
art generator draws every pointer from the same numbers, so the two always agree.
"""
import json
import math
import pathlib

ANGLES = (-145.0, 145.0)         # rotary range in degrees, 0 at twelve o'clock, clockwise
POINTER = {"from": 0.30, "to": 0.74, "width": 0.085}  # fractions of the knob radius
CENTRE = (0.5, 0.4916833)
RADIUS = 0.33333331

KNOBS = [
    # px, frames, mean, (x2 size, cell, cols), (x36 size, cell, cols)
    (48, 61, (24, 26, 30), (144, (49, 49), 8), (259, (84, 85), 8)),
    (60, 61, (24, 26, 30), (180, (57, 58), 8), (324, (99, 100), 8)),
    (72, 73, (24, 27, 30), (216, (65, 65), 9), (389, (114, 114), 9)),
    (84, 91, (24, 27, 30), (252, (71, 70), 10), (454, (124, 126), 10)),
]

PINNED = {
    (48, "x2"): {0: (38, 67), 1: (36, 67), 60: (66, 68)},
    (48, "x36"): {0: (70, 122), 1: (66, 122), 60: (120, 123)},
}


def angle_of(f, frames):
    t = f / (frames - 1) if frames > 1 else 0.0
    return math.radians(ANGLES[0] + t * (ANGLES[1] - ANGLES[0]))


def at_list(px, frames, tag, size, cell):
    frame = 1.5 * px
    s = size / frame
    cx, cy = CENTRE[0] * size, CENTRE[1] * size
    rho = 0.5 * (POINTER["from"] + POINTER["to"]) * RADIUS * frame * s
    pinned = PINNED.get((px, tag), {})
    result = []
    for f in range(frames):
        if f in pinned:
            result.append(list(pinned[f]))
            continue
        a = angle_of(f, frames)
        x = cx + rho * math.sin(a) - cell[0] / 2
        y = cy - rho * math.cos(a) - cell[1] / 2
        result.append([int(round(x)), int(round(y))])
    return result


def knob_entry(px, frames, mean, x2, x36):
    entry = {
        "px": px,
        "frames": frames,
        "frame": 1.5 * px,
        "body": f"knob{px}_body",
        "cap": f"knob{px}_cap",
        "light": f"knob{px}_light",
        "centre": list(CENTRE),
        "radius": RADIUS,
        "mean": list(mean),
        "dim": {"body": f"knob{px}_bodydim", "cap": f"knob{px}_capdim", "light": 0.35},
        "angles": list(ANGLES),
        "pointer": POINTER,
        "lightUnit": "sRGB byte, linear on use",
        "knurl": {"from": 0.86, "count": 72},
        "finish": "dark anodised face, satin skirt",
        "masters": {},
    }
    for tag, (size, cell, cols) in (("x2", x2), ("x36", x36)):
        entry["masters"][tag] = {
            "size": size,
            "cell": list(cell),
            "cols": cols,
            "at": at_list(px, frames, tag, size, cell),
        }
    return entry


def main():
    contract = {
        "family": 1,
        "set": "family",
        "masters": {"x2": 2.0, "x36": 3.6},
        "fonts": ["Archivo-400.ttf", "Archivo-600.ttf"],
        "knobs": {f"k{px}": knob_entry(px, frames, mean, x2, x36) for px, frames, mean, x2, x36 in KNOBS},
        "lamp": {
            "size": [20, 20], "centre": [10.0, 10.0], "r": 3.6,
            "body": "lamp_body", "light": "lamp_light",
            "masters": {"x2": {"size": [40, 40]}, "x36": {"size": [73, 73]}},
        },
        "headkey": {
            "size": [204, 27], "cell": [2.0, 2.0, 200.0, 23.0], "edge": 1.1, "ends": [16, 16],
            "body": "headkey_body", "hover": "headkey_hover",
            "masters": {"x2": {"size": [408, 54]}, "x36": {"size": [736, 98]}},
        },
    }
    out = pathlib.Path(__file__).resolve().parent.parent / "resources" / "family" / "contract.json"
    out.write_text(json.dumps(contract, indent=1) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
