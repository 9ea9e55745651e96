#!/usr/bin/env python3
"""Writes the billboard and television templates under assets/templates/world/.

    python3 tools/make_billboards.py            # writes the files
    python3 tools/make_billboards.py --check    # fails if the committed files are out of date

Outdoor.json: the city's rotating billboards, placed by the world loader at the origin. Each unit is
a tri-face billboard: a row of vertical three-sided louvres (the prisms the Outdoor component turns),
framed, on two steel posts, with a catwalk and lamps over the face. Its own renderer draws the
structure; its children are the louvres only, left to right seen from the front. The front is the
unit's -Z side: face 0 of every louvre looks along -Z.

Tv.json: the television kiosk, placed at (53, 0, 18) turned -90 degrees: a street kiosk with the
television inside, on its back wall, and the trigger volume before its counter. The kiosk stands a few
units from the origin, against the garage lot's west wall, clear of the ways through the lot.

AdsRewardPanel.json: the television's message panel.

The pictures the templates show (the default billboard picture, the kiosk's sign and the screen's
frames) are drawn by tools/postergen.

Sections: helpers · billboard unit · placements · television kiosk · message panel · output
"""

import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "assets", "templates", "world")

# ---- helpers ---------------------------------------------------------------------------------------


def r3(v):
    return [round(float(x), 4) + 0.0 for x in v]


def part(shape, size, position, rotation=None, slot=0):
    p = {"shape": shape, "size": r3(size), "position": r3(position)}
    if rotation:
        p["rotation"] = r3(rotation)
    if slot:
        p["slot"] = slot
    return p


def mat(name, color, picture=None, unlit=False):
    m = {"name": name, "color": r3(color)}
    if picture:
        m["picture"] = picture
    if unlit:
        m["unlit"] = True
    return m


def box_collider(size, center, trigger=False):
    c = {"type": "BoxCollider", "size": r3(size), "center": r3(center)}
    if trigger:
        c["isTrigger"] = True
    return c


# ---- billboard unit --------------------------------------------------------------------------------

LOUVRES = 6
SIDE = 0.8                       # louvre face width: the picture is LOUVRES * SIDE wide
HEIGHT = 2.4                    # louvre height: the picture is 2:1
BOTTOM = 3.4                    # from the ground to the picture's lower edge
WIDTH = LOUVRES * SIDE
INRADIUS = SIDE / (2 * math.sqrt(3))
CIRCUM = 2 * INRADIUS           # the louvres sweep this radius when they turn
PICTURE = "pictures/world/Outdoor.png"

STEEL = mat("Estrutura", (0.26, 0.3, 0.31))
FRAME = mat("Moldura", (0.93, 0.93, 0.9))
LAMP = mat("Lampada", (0.62, 0.63, 0.6))
CAP = mat("Tampa", (0.2, 0.22, 0.23))


def louvre(i):
    x = -WIDTH / 2 + SIDE * (i + 0.5)
    faces = [mat("Outdoor%d" % k, (1, 1, 1, 1), PICTURE) for k in range(3)]
    return {
        "name": "Lamina%d" % (i + 1),
        "position": r3((x, BOTTOM + HEIGHT / 2, 0)),
        "components": [
            {"type": "MeshFilter", "shape": "prism", "size": r3((SIDE, HEIGHT, SIDE))},
            {"type": "MeshRenderer", "materials": faces + [CAP]},
        ],
    }


def structure():
    """The posts, frame, back panel, catwalk and lamps, in the unit's frame (slots: steel, frame, lamps)."""
    top = BOTTOM + HEIGHT
    gap = CIRCUM - SIDE / 2 + 0.03          # room beside the outer louvres to turn
    half = WIDTH / 2 + gap
    bar = 0.14
    back_z = CIRCUM + 0.05
    depth = back_z + INRADIUS + 0.04        # the frame reaches from the face to the back panel
    frame_z = (back_z - INRADIUS) / 2
    parts = []
    # Frame: top and bottom bars, two sides, the whole picture area wrapped.
    for y in (BOTTOM - CIRCUM + SIDE / 2 - 0.05 - bar / 2, top + CIRCUM - SIDE / 2 + 0.05 + bar / 2):
        parts.append(part("box", (2 * half + 2 * bar, bar, depth), (0, y, frame_z), slot=1))
    for x in (-half - bar / 2, half + bar / 2):
        parts.append(part("box", (bar, HEIGHT + 2 * (CIRCUM - SIDE / 2 + 0.05) + 2 * bar, depth),
                          (x, BOTTOM + HEIGHT / 2, frame_z), slot=1))
    # Back panel behind the louvres' sweep.
    parts.append(part("box", (2 * half, HEIGHT + 0.3, 0.05), (0, BOTTOM + HEIGHT / 2, back_z)))
    # Two posts and the cross braces behind the panel.
    post_z = back_z + 0.2
    for x in (-WIDTH * 0.3, WIDTH * 0.3):
        parts.append(part("box", (0.24, top + 0.3, 0.24), (x, (top + 0.3) / 2, post_z)))
        parts.append(part("box", (0.5, 0.1, 0.5), (x, 0.05, post_z)))
    for y in (BOTTOM + 0.3, top - 0.3):
        parts.append(part("box", (2 * half, 0.1, 0.1), (0, y, back_z + 0.1)))
    # The catwalk under the face, on two brackets, with its rail.
    walk_y = BOTTOM - 1.05                  # its rail stays under the picture
    parts.append(part("box", (2 * half + 0.2, 0.05, 0.7), (0, walk_y, -0.25)))
    for x in (-WIDTH * 0.3, WIDTH * 0.3):
        parts.append(part("box", (0.08, 0.08, 1.1), (x, walk_y - 0.06, 0.1)))
    parts.append(part("box", (2 * half + 0.2, 0.04, 0.04), (0, walk_y + 0.9, -0.58)))
    for x in (-half, 0, half):
        parts.append(part("box", (0.04, 0.9, 0.04), (x, walk_y + 0.45, -0.58)))
    # Lamps: arms over the top bar reaching forward, heads turned down at the face.
    lamp_y = top + CIRCUM - SIDE / 2 + 0.05 + bar + 0.05
    for x in (-WIDTH / 3, 0, WIDTH / 3):
        parts.append(part("box", (0.05, 0.05, 1.0), (x, lamp_y + 0.02, -0.35)))
        parts.append(part("box", (0.36, 0.1, 0.2), (x, lamp_y - 0.02, -0.9), (-30, 0, 0), slot=2))
    return parts


def unit(name, position, yaw):
    posts = [box_collider((0.3, BOTTOM + HEIGHT + 0.3, 0.3), (x, (BOTTOM + HEIGHT + 0.3) / 2, CIRCUM + 0.25))
             for x in (-WIDTH * 0.3, WIDTH * 0.3)]
    # The structure never moves and is batched with the city; only the louvres turn.
    return {
        "name": name,
        "tag": "LOD",
        "static": True,
        "position": r3(position),
        "rotation": r3((0, yaw, 0)),
        "components": [{"type": "MeshFilter", "parts": structure()},
                       {"type": "MeshRenderer", "materials": [STEEL, FRAME, LAMP]}] + posts,
        "children": [louvre(i) for i in range(LOUVRES)],
    }


# ---- placements --------------------------------------------------------------------------------------

# Where the billboards stand and which way their faces look (the yaw turns the face, which looks
# along -Z unturned, to -sin(yaw), -cos(yaw) on the ground). Free ground only: the garage lot, the
# square, the vehicle shop's yard, the park and the verge at the edge of the map. The number after
# "_" is the distance within which the game shows them.
PLACEMENTS = [
    # In the garage lot's corner by Rua das Flores, facing the lot: seen from the start point.
    ("Placa1_160", (59.2, 0, 11.2), 135),
    # The square's south side, facing Rua das Flores.
    ("Placa2_160", (21.8, 0.15, 12.7), 0),
    # The vehicle shop's yard, facing Avenida Getúlio Vargas.
    ("Placa3_160", (83.2, 0, -31.6), 165),
    # The park by Rua Tiradentes.
    ("Placa4_160", (112, 0, 134), 0),
    # The square's side on Avenida Brasil.
    ("Placa5_160", (8.6, 0.15, 49), 90),
]


def outdoor():
    return {
        "name": "Outdoor",
        "components": [{"type": "Outdoor"}],
        "children": [unit(n, p, y) for n, p, y in PLACEMENTS],
    }


# ---- television kiosk --------------------------------------------------------------------------------

KIOSK_W, KIOSK_D, KIOSK_H = 2.4, 2.0, 2.6
# In the kiosk's own frame ("Quiosque") its counter front is at z 0 and faces +Z, its centre at BACK.
BACK = -KIOSK_D / 2
SIDEWAYS = 0
# Where the kiosk stands in the television's frame, turned round: against the garage lot's west wall,
# its counter facing east into the lot (world +X), clear of the ways from the start point past the
# garage's front and of the gate's volume. The television's object stays where the world loader puts
# it, (53, 0, 18) turned -90 degrees, whose frame maps local (x, z) to world (53 - z, 18 + x).
KIOSK_AT = (5.0, 0, 8.6)
KIOSK_TURN = 180
WALL = mat("BancaParede", (0.16, 0.42, 0.3))
ROOF = mat("BancaTelhado", (0.86, 0.3, 0.16))
COUNTER = mat("BancaBalcao", (0.55, 0.36, 0.22))
FLOOR = mat("BancaPiso", (0.5, 0.48, 0.45))
TV_BODY = mat("TvCorpo", (0.08, 0.08, 0.09))
SIGN = mat("BancaLetreiro", (1, 1, 1), "pictures/world/TvSign.png", unlit=True)
SCREEN = mat("TvTela", (1, 1, 1), "pictures/world/TvFrame0.png", unlit=True)
SCREEN_FRAMES = ["pictures/world/TvFrame%d.png" % i for i in range(8)]


def kiosk_parts():
    w, d, h = KIOSK_W, KIOSK_D, KIOSK_H
    back = -d / 2
    parts = [
        part("box", (w, 0.08, d), (0, 0.04, 0), slot=3),                        # floor
        part("box", (w, h, 0.1), (0, h / 2, back + 0.05)),                      # back wall
        part("box", (0.1, h, d), (-w / 2 + 0.05, h / 2, 0)),                    # side walls
        part("box", (0.1, h, d), (w / 2 - 0.05, h / 2, 0)),
        part("box", (w + 0.5, 0.12, d + 0.9), (0, h + 0.06, 0.3), slot=1),     # roof and awning
        part("box", (w + 0.5, 0.3, 0.06), (0, h - 0.1, d / 2 + 0.72), slot=1),  # awning's front valance
        part("box", (w - 0.2, 1.0, 0.45), (0, 0.5, d / 2 - 0.35), slot=2),      # counter
        part("box", (w - 0.1, 0.05, 0.6), (0, 1.02, d / 2 - 0.32), slot=2),     # counter top
    ]
    # Magazine racks on the side walls, a few coloured spines each.
    for side in (-1, 1):
        for row in range(3):
            parts.append(part("box", (0.08, 0.3, d - 0.9), (side * (w / 2 - 0.14), 1.1 + row * 0.42, -0.2), slot=1))
    return parts


def tv_set():
    """The television on a bracket on the back wall, its screen facing +Z at eye height."""
    y, z = 1.75, BACK - KIOSK_D / 2 + 0.32
    return [
        {"name": "TvCaixa", "static": True, "position": r3((SIDEWAYS, y, z)), "components": [
            {"type": "MeshFilter", "parts": [part("box", (1.1, 0.68, 0.14), (0, 0, 0)),
                                             part("box", (0.1, 0.1, 0.3), (0, 0, -0.2)),
                                             part("box", (0.16, 0.05, 0.03), (0.4, -0.3, 0.07))]},
            {"type": "MeshRenderer", "materials": [TV_BODY]}]},
        {"name": "Tela", "position": r3((SIDEWAYS, y + 0.02, z + 0.075)), "rotation": r3((-90, 180, 0)), "components": [
            {"type": "MeshFilter", "shape": "plane", "size": r3((0.1, 1, 0.058))},
            {"type": "MeshRenderer", "materials": [SCREEN]},
            {"type": "TvScreen", "frames": SCREEN_FRAMES, "frameSeconds": 0.4}]},
    ]


def sign():
    return {"name": "Letreiro", "static": True, "position": r3((SIDEWAYS, KIOSK_H + 0.45, BACK + KIOSK_D / 2 + 0.695)), "rotation": r3((-90, 180, 0)),
            "components": [{"type": "MeshFilter", "shape": "plane", "size": r3(((KIOSK_W + 0.3) / 10, 1, 0.07))},
                           {"type": "MeshRenderer", "materials": [SIGN]}]}


def tv():
    w, d, h = KIOSK_W, KIOSK_D, KIOSK_H
    kx, _, kz = KIOSK_AT
    return {
        "name": "Tv",
        "components": [
            {"type": "Tv", "adsRewardPanel": "AdsRewardPanel"},
            # The player stands here to watch: before the counter (the kiosk is turned round, so its
            # front lies towards -Z of this frame).
            box_collider((w + 0.6, 2.2, 1.8), (kx, 1.1, kz - 0.9), trigger=True),
        ],
        "children": [{
            "name": "Quiosque",
            "position": r3(KIOSK_AT),
            "rotation": r3((0, KIOSK_TURN, 0)),
            "children": [
                {"name": "Banca", "static": True, "position": r3((SIDEWAYS, 0, BACK)), "components": [
                    {"type": "MeshFilter", "parts": kiosk_parts()},
                    {"type": "MeshRenderer", "materials": [WALL, ROOF, COUNTER, FLOOR]},
                    box_collider((w, h, d), (0, h / 2, 0))]},
                {"name": "Placa", "static": True, "position": r3((SIDEWAYS, h + 0.45, BACK + d / 2 + 0.66)),
                 "components": [{"type": "MeshFilter", "shape": "box", "size": r3((w + 0.4, 0.62, 0.06))},
                                {"type": "MeshRenderer", "materials": [ROOF]}]},
                sign(),
            ] + tv_set(),
        }],
    }


# ---- message panel -------------------------------------------------------------------------------------


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def ads_reward_panel():
    return {
        "name": "AdsRewardPanel",
        "components": [rect((0, 0), (1, 1)), {"type": "Canvas", "sortingOrder": 30}],
        "children": [{
            "name": "Panel",
            "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (440, 108)),
                           {"type": "Image", "color": [0.836, 0.746, 0.55, 1], "raycastTarget": False}],
            "children": [
                {"name": "Inner", "components": [rect((0, 0), (1, 1), (0, 0), (-12, -12)),
                                                 {"type": "Image", "color": [0.895, 0.797, 0.585, 1],
                                                  "raycastTarget": False}]},
                {"name": "Text", "components": [rect((0, 0), (1, 1), (0, 0), (-36, -20)),
                                                {"type": "Text", "text": "", "fontSize": 22, "bold": True,
                                                 "alignment": "MiddleCenter", "wrap": True,
                                                 "color": [0.2, 0.14, 0.08, 1], "raycastTarget": False}]},
            ],
        }],
    }


# ---- output ----------------------------------------------------------------------------------------------

FILES = {"Outdoor.json": outdoor, "Tv.json": tv, "AdsRewardPanel.json": ads_reward_panel}


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, make in FILES.items():
        path = os.path.join(OUT, name)
        text = json.dumps(make(), indent=1, ensure_ascii=False) + "\n"
        if check:
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
                stale.append(path)
            continue
        os.makedirs(OUT, exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    if stale:
        print("out of date (run tools/make_billboards.py):\n  " + "\n  ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
