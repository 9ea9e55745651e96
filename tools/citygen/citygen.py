#!/usr/bin/env python3
"""Builds the city scene data from tools/citygen/layout.json.

Writes assets/templates/city/City.json (the city as one template), assets/templates/world/Christmas.json
(the seasonal decoration) and the facade and halo pictures under assets/pictures/city/. The output depends
only on the layout (its seed included), so running it again gives byte-identical files.

    python3 tools/citygen/citygen.py            # writes the files
    python3 tools/citygen/citygen.py --check    # fails if the committed files are out of date

Sections: pictures · geometry helpers · layout · streets · blocks and buildings · walk-in shops ·
street furniture · addresses · street life · Christmas · output
"""

import json
import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import make_cars  # noqa: E402  (the looks of the parked cars)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
PICTURES = "pictures/city"

# ---- pictures -------------------------------------------------------------------------------------


def png_bytes(width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


class Pictures:
    """The pictures the city uses, made on demand and written at the end."""

    CELL = 16

    def __init__(self):
        self.files = {}

    def facade(self, cols, floors, night, variant=0):
        name = "Facade%dx%d%s" % (cols, floors, ("Night%d" % variant) if night else "")
        if name not in self.files:
            rng = random.Random("%s" % name)
            c = self.CELL
            w, h = cols * c, floors * c
            rows = []
            lit = [[rng.random() < 0.55 for _ in range(cols)] for _ in range(floors)]
            for y in range(h):
                row = []
                fy = floors - 1 - y // c
                for x in range(w):
                    cx, cy = x % c, y % c
                    window = 3 <= cx <= 12 and 3 <= cy <= 13
                    frame = 2 <= cx <= 13 and 2 <= cy <= 14
                    sill = 2 <= cx <= 13 and cy == 14
                    if night:
                        if window:
                            on = lit[fy][x // c]
                            px = (255, 214, 130, 255) if on else (22, 26, 36, 255)
                            if on and cy < 6:
                                px = (255, 232, 170, 255)
                        else:
                            px = (34, 34, 44, 255)
                    else:
                        if window:
                            px = (62, 76, 96, 255) if cy > 7 else (96, 116, 140, 255)
                            if cx == 8:
                                px = (220, 220, 220, 255)
                        elif sill:
                            px = (200, 200, 200, 255)
                        elif frame:
                            px = (236, 236, 236, 255)
                        else:
                            px = (255, 255, 255, 255)
                    row.extend(px)
                rows.append(row)
            self.files[name] = (w, h, rows)
        return "%s/%s.png" % (PICTURES, name)

    def halo(self):
        name = "Halo"
        if name not in self.files:
            n = 64
            rows = []
            for y in range(n):
                row = []
                for x in range(n):
                    d = math.hypot(x - n / 2 + 0.5, y - n / 2 + 0.5) / (n / 2)
                    a = max(0.0, 1.0 - d) ** 2
                    row.extend((255, 236, 190, int(round(255 * a))))
                rows.append(row)
            self.files[name] = (n, n, rows)
        return "%s/%s.png" % (PICTURES, name)

    def outputs(self):
        for name in sorted(self.files):
            w, h, rows = self.files[name]
            yield os.path.join(ASSETS, PICTURES, name + ".png"), png_bytes(w, h, rows)


# ---- geometry helpers -----------------------------------------------------------------------------


def r3(v):
    return [round(float(x), 3) + 0.0 for x in v]


def mat(name, color, picture=None, unlit=False, transparent=False):
    m = {"name": name, "color": r3(color)}
    if picture:
        m["picture"] = picture
    if unlit:
        m["unlit"] = True
    if transparent:
        m["transparent"] = True
    return m


def part(shape, size, position, rotation=None, slot=0):
    p = {"shape": shape, "size": r3(size), "position": r3(position)}
    if rotation:
        p["rotation"] = r3(rotation)
    if slot:
        p["slot"] = slot
    return p


def visual(name, position, parts, materials, static=True, tag=None):
    o = {"name": name, "position": r3(position)}
    if tag:
        o["tag"] = tag
    if static:
        o["static"] = True
    o["components"] = [{"type": "MeshFilter", "parts": parts}, {"type": "MeshRenderer", "materials": materials}]
    return o


def solid(name, centre, size):
    return {"name": name, "static": True, "position": r3(centre),
            "components": [{"type": "BoxCollider", "size": r3(size)}]}


def group(name, position=(0, 0, 0), children=None, tag=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if any(position):
        o["position"] = r3(position)
    o["children"] = children if children is not None else []
    return o


# A facade faces one of four directions; the yaw turns a plane (facing up) so it faces outwards.
FACING = {"south": ((0, 0, -1), 0), "north": ((0, 0, 1), 180), "west": ((-1, 0, 0), 90), "east": ((1, 0, 0), -90)}


def facade_plane(width, height, centre, facing):
    _, yaw = FACING[facing]
    return part("plane", (width / 10.0, 1, height / 10.0), centre, (-90, yaw, 0))


def sign(name, text, width, height, centre, facing, ink, paper):
    """A shop's name: a board lettered by the game (the SignText component) that shines by itself."""
    return {"name": name, "position": r3(centre),
            "components": [{"type": "MeshFilter", "parts": [facade_plane(width, height, (0, 0, 0), facing)]},
                           {"type": "MeshRenderer", "materials": [mat(name, (1, 1, 1), unlit=True)]},
                           {"type": "SignText", "text": text, "pixelWidth": 1024,
                            "pixelHeight": int(round(1024 * height / width)),
                            "textColor": list(ink), "backColor": list(paper)}]}


def overlaps(a, b):
    return a[0] < b[1] and b[0] < a[1] and a[2] < b[3] and b[2] < a[3]


def subtract(rect, holes):
    """The rectangle (x0, x1, z0, z1) minus the holes, as disjoint rectangles."""
    pieces = [rect]
    for h in holes:
        out = []
        for p in pieces:
            if not overlaps(p, h):
                out.append(p)
                continue
            x0, x1, z0, z1 = p
            hx0, hx1, hz0, hz1 = max(x0, h[0]), min(x1, h[1]), max(z0, h[2]), min(z1, h[3])
            if z0 < hz0:
                out.append((x0, x1, z0, hz0))
            if hz1 < z1:
                out.append((x0, x1, hz1, z1))
            if x0 < hx0:
                out.append((x0, hx0, hz0, hz1))
            if hx1 < x1:
                out.append((hx1, x1, hz0, hz1))
        pieces = out
    return [p for p in pieces if p[1] - p[0] > 0.05 and p[3] - p[2] > 0.05]


# ---- layout -----------------------------------------------------------------------------------------

PALETTE = [
    ("Amarelo", (0.96, 0.84, 0.45)), ("Rosa", (0.93, 0.66, 0.66)), ("Azul", (0.55, 0.72, 0.86)),
    ("Verde", (0.62, 0.80, 0.58)), ("Branco", (0.93, 0.92, 0.88)), ("Terracota", (0.82, 0.52, 0.38)),
    ("Lilas", (0.74, 0.66, 0.84)), ("Creme", (0.95, 0.89, 0.74)), ("Salmao", (0.96, 0.63, 0.48)),
    ("Cinza", (0.70, 0.71, 0.73)),
]
AWNINGS = [(0.80, 0.16, 0.14), (0.14, 0.45, 0.75), (0.15, 0.58, 0.30), (0.95, 0.62, 0.10), (0.55, 0.25, 0.55)]

# What each kind of walk-in shop looks like: its sign (ink, board), the colour of its counter and
# shelves, the colours of the goods on them, and what stands in the room: "gondolas" (island shelves
# either side of the way in), "stools" (before the counter, and a table each side), "racks" (clothes
# rails either side of the way in), "display" (a glass case on the counter).
SHOP_KINDS = {
    "farmacia": {"ink": (1, 1, 1), "board": (0.08, 0.52, 0.28), "counter": (0.94, 0.94, 0.94), "shelf": (0.96, 0.96, 0.96),
                 "goods": [(0.95, 0.95, 0.98), (0.55, 0.75, 0.92), (0.86, 0.22, 0.2), (0.3, 0.7, 0.4)], "room": ["gondolas"]},
    "padaria": {"ink": (1, 0.94, 0.8), "board": (0.5, 0.27, 0.1), "counter": (0.62, 0.4, 0.22), "shelf": (0.55, 0.36, 0.2),
                "goods": [(0.86, 0.62, 0.3), (0.74, 0.48, 0.2), (0.95, 0.84, 0.6), (0.6, 0.35, 0.15)], "room": ["display", "stools"]},
    "mercado": {"ink": (1, 1, 1), "board": (0.78, 0.12, 0.1), "counter": (0.7, 0.7, 0.72), "shelf": (0.8, 0.8, 0.82),
                "goods": [(0.9, 0.3, 0.15), (0.95, 0.8, 0.2), (0.2, 0.5, 0.85), (0.3, 0.7, 0.3)], "room": ["gondolas"]},
    "bar": {"ink": (1, 0.85, 0.2), "board": (0.12, 0.18, 0.36), "counter": (0.42, 0.24, 0.12), "shelf": (0.36, 0.2, 0.1),
            "goods": [(0.25, 0.5, 0.25), (0.55, 0.3, 0.12), (0.85, 0.85, 0.8), (0.7, 0.15, 0.1)], "room": ["stools"]},
    "lanchonete": {"ink": (1, 1, 1), "board": (0.92, 0.5, 0.08), "counter": (0.85, 0.2, 0.15), "shelf": (0.9, 0.9, 0.88),
                   "goods": [(0.95, 0.75, 0.2), (0.85, 0.25, 0.15), (0.95, 0.95, 0.9), (0.45, 0.25, 0.1)], "room": ["display", "stools"]},
    "roupas": {"ink": (1, 1, 1), "board": (0.8, 0.3, 0.52), "counter": (0.95, 0.92, 0.9), "shelf": (0.9, 0.88, 0.86),
               "goods": [(0.85, 0.3, 0.45), (0.25, 0.35, 0.7), (0.95, 0.95, 0.95), (0.2, 0.2, 0.22)], "room": ["racks"]},
    "papelaria": {"ink": (1, 1, 1), "board": (0.15, 0.38, 0.75), "counter": (0.65, 0.5, 0.32), "shelf": (0.85, 0.85, 0.88),
                  "goods": [(0.9, 0.2, 0.2), (0.2, 0.5, 0.9), (0.95, 0.8, 0.15), (0.3, 0.7, 0.35)], "room": ["gondolas"]},
}
# The way from a shop's door to its counter stays this far clear either side of its middle, and the
# door leaf's sweep (its width round the hinge) and the first stretch inside stay clear entirely.
SHOP_AISLE = 1.2
SHOP_ENTRY = 1.8

M_GROUND = mat("Terreno", (0.46, 0.58, 0.36))
M_ASPHALT = mat("Asfalto", (0.24, 0.24, 0.26))
M_LINE = mat("FaixaAmarela", (0.95, 0.78, 0.15))
M_ZEBRA = mat("FaixaBranca", (0.92, 0.92, 0.9))
M_PAVEMENT = mat("Calcada", (0.74, 0.72, 0.68))
M_KERB = mat("MeioFio", (0.86, 0.85, 0.82))
M_LOT = mat("Patio", (0.55, 0.55, 0.56))
M_ROOF = mat("Laje", (0.52, 0.50, 0.48))
M_TILE = mat("Telhado", (0.70, 0.33, 0.22))
M_GLASS = mat("Vitrine", (0.45, 0.58, 0.66))
M_DOOR = mat("Porta", (0.42, 0.26, 0.16))
M_TRUNK = mat("Tronco", (0.40, 0.28, 0.18))
M_LEAVES = mat("Copa", (0.24, 0.52, 0.22))
M_LEAVES2 = mat("CopaClara", (0.38, 0.62, 0.26))
M_POLE = mat("Poste", (0.32, 0.34, 0.36))
M_LAMP = mat("Luminaria", (0.92, 0.92, 0.85))
M_LAMP_NIGHT = mat("LuminariaAcesa", (1.0, 0.88, 0.6), unlit=True)
M_INTERIOR = mat("Interior", (0.90, 0.86, 0.78))
M_FLOOR = mat("Piso", (0.66, 0.56, 0.46))
M_COUNTER = mat("Balcao", (0.55, 0.36, 0.22))
M_SHOWCASE = mat("VidroExpositor", (0.75, 0.88, 0.92, 0.3), transparent=True)
M_CEILING_NIGHT = mat("LuzInterna", (1.0, 0.95, 0.8), unlit=True)
M_SHOP_NIGHT = mat("VitrineAcesa", (0.98, 0.86, 0.62), unlit=True)
M_GRASS = mat("Grama", (0.36, 0.62, 0.30))
M_WATER = mat("Agua", (0.35, 0.60, 0.80))
M_STONE = mat("Pedra", (0.80, 0.78, 0.72))
M_BENCH = mat("Banco", (0.50, 0.34, 0.20))
M_WALL = mat("Muro", (0.85, 0.83, 0.78))


# The square's lamps from its centre (x, z, the way the head points): two beside the long path,
# two beside the cross path. The string lights of the Christmas tree run to their heads.
SQUARE_LAMPS = [(-2, -12, (-1, 0)), (-2, 12, (-1, 0)), (9, 2, (0, -1)), (-9, -2, (0, 1))]
LAMP_HEIGHT = 5.2


class City:
    def __init__(self, layout):
        self.layout = layout
        self.rng = random.Random(layout["seed"])
        self.pics = Pictures()
        road = layout["road"]
        self.half = road["halfWidth"]
        self.pave = road["pavement"]
        self.kerb = road["kerb"]
        self.edge = self.half + self.pave  # from a street's centre to its block edge
        self.bx = layout["bounds"]["x"]
        self.bz = layout["bounds"]["z"]
        self.xs = layout["streetsAlongZ"]
        self.zs = layout["streetsAlongX"]
        self.plots = layout["plots"]
        self.solids = []
        self.blocks = []
        self.lod = []
        self.night_groups = []
        self.day_groups = []
        self.doors = []
        self.address_spots = []
        self.block_info = []
        self.door_spots = []
        self.parked = []
        self.count = {"triangles": 0, "objects": 0}
        self.halo_material = mat("Halo", (1, 1, 1, 1), self.pics.halo(), unlit=True, transparent=True)

    def neighbourhood(self, x, z):
        for n in self.layout["neighbourhoods"]:
            if n["x"][0] <= x < n["x"][1] and n["z"][0] <= z < n["z"][1]:
                return n
        return self.layout["neighbourhoods"][0]

    def solid(self, centre, size, name="Solido"):
        self.solids.append(solid("%s%d" % (name, len(self.solids)), centre, size))

    # ---- streets --------------------------------------------------------------------------------

    def crossing_offset(self, x, z, sx, sz):
        """How far from the crossroads (x, z) its crossing on the arm (sx, sz) lies: just past the
        corner, or further out along the street where a vehicle's depot would stand on it."""
        base = self.half + 1.6
        span = 3 * 1.1 + 0.3  # half the crossing's width across the street
        clear = self.layout.get("depots", {}).get("clearance", 1.5)
        spots = self.layout.get("depots", {}).get("at", [])
        offset = base
        while offset < self.edge + 12:
            cx, cz = x + sx * offset, z + sz * offset
            # The stripes are 2.2 long along the arm, the crossing `span` wide across it.
            hx, hz = (1.1, span) if sx else (span, 1.1)
            if not any(abs(p[0] - cx) < hx + clear and abs(p[1] - cz) < hz + clear for p in spots):
                return offset
            offset += 0.5
        return offset

    def line_gap(self, x, z, sx, sz):
        """The centre line on the arm (sx, sz) of the crossroads (x, z) starts past its crossing."""
        return max(self.edge + 3, self.crossing_offset(x, z, sx, sz) + 2.1)

    def street_lines(self):
        """Ground, road surfaces, centre lines and crossings: scenery that is never hidden."""
        x0, x1 = self.bx
        z0, z1 = self.bz
        w, d = x1 - x0, z1 - z0
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        # Streets and blocks cover the whole map, so the grass shows only beyond its edge; drawing it
        # under the city too would only cost fill rate.
        m = 20
        parts_ground = [part("box", (w + 2 * m, 1, m), (cx, -0.5, z0 - m / 2)),
                        part("box", (w + 2 * m, 1, m), (cx, -0.5, z1 + m / 2)),
                        part("box", (m, 1, d), (x0 - m / 2, -0.5, cz)),
                        part("box", (m, 1, d), (x1 + m / 2, -0.5, cz))]
        roads, lines, zebras = [], [], []
        for s in self.zs:
            roads.append(flat(w, 2 * self.half, (cx, 0.02, s["z"])))
        for s in self.xs:
            roads.append(flat(2 * self.half, d, (s["x"], 0.021, cz)))
        # Centre lines between crossings, with zebra crossings at each end.
        xcuts = [x0] + [s["x"] for s in self.xs] + [x1]
        zcuts = [z0] + [s["z"] for s in self.zs] + [z1]
        for s in self.zs:
            for a, b in zip(xcuts, xcuts[1:]):
                a2 = a + (self.line_gap(a, s["z"], 1, 0) if a != x0 else 0)
                b2 = b - (self.line_gap(b, s["z"], -1, 0) if b != x1 else 0)
                if b2 - a2 > 2:
                    lines.append(flat(b2 - a2, 0.25, ((a2 + b2) / 2, 0.035, s["z"])))
        for s in self.xs:
            for a, b in zip(zcuts, zcuts[1:]):
                a2 = a + (self.line_gap(s["x"], a, 0, 1) if a != z0 else 0)
                b2 = b - (self.line_gap(s["x"], b, 0, -1) if b != z1 else 0)
                if b2 - a2 > 2:
                    lines.append(flat(0.25, b2 - a2, (s["x"], 0.035, (a2 + b2) / 2)))
        for sx in self.xs:
            for sz in self.zs:
                for side in (-1, 1):
                    # Crossing the street along Z (stripes along Z), then the one along X.
                    dz = side * self.crossing_offset(sx["x"], sz["z"], 0, side)
                    dx = side * self.crossing_offset(sx["x"], sz["z"], side, 0)
                    for k in range(-3, 4):
                        off = k * 1.1
                        zebras.append(flat(0.6, 2.2, (sx["x"] + off, 0.04, sz["z"] + dz)))
                        zebras.append(flat(2.2, 0.6, (sx["x"] + dx, 0.04, sz["z"] + off)))
        out = [
            visual("Terreno", (0, 0, 0), parts_ground, [M_GROUND]),
            visual("Ruas", (0, 0, 0), roads, [M_ASPHALT]),
            visual("Faixas", (0, 0, 0), lines, [M_LINE]),
            visual("Travessias", (0, 0, 0), zebras, [M_ZEBRA]),
        ]
        self.tri(len(parts_ground), 12)
        self.tri(len(roads) + len(lines) + len(zebras), 2)
        # The ground the player walks on, and walls at the edge of the map.
        self.solid((cx, -0.5, cz), (w + 40, 1, d + 40))
        for (c, s) in [((cx, 3, z0 - 0.5), (w + 2, 6, 1)), ((cx, 3, z1 + 0.5), (w + 2, 6, 1)),
                       ((x0 - 0.5, 3, cz), (1, 6, d + 2)), ((x1 + 0.5, 3, cz), (1, 6, d + 2))]:
            self.solid(c, s)
        return out

    def tri(self, n, per):
        self.count["triangles"] += n * per

    # ---- blocks and buildings -----------------------------------------------------------------

    def block_rects(self):
        xs = [self.bx[0] - self.edge] + [s["x"] for s in self.xs] + [self.bx[1] + self.edge]
        zs = [self.bz[0] - self.edge] + [s["z"] for s in self.zs] + [self.bz[1] + self.edge]
        for i, (a, b) in enumerate(zip(xs, xs[1:])):
            for j, (c, d) in enumerate(zip(zs, zs[1:])):
                rect = (max(a + self.half, self.bx[0]), min(b - self.half, self.bx[1]),
                        max(c + self.half, self.bz[0]), min(d - self.half, self.bz[1]))
                streets = (a, b, c, d)
                outer = {"west": a < self.bx[0], "east": b > self.bx[1], "south": c < self.bz[0], "north": d > self.bz[1]}
                yield i, j, rect, streets, outer

    def plots_in(self, rect):
        return [p for p in self.plots if overlaps(rect, (p["x"][0], p["x"][1], p["z"][0], p["z"][1]))]

    def build_blocks(self):
        out = []
        for i, j, rect, streets, outer in self.block_rects():
            out.append(self.block(i, j, rect, streets, outer))
        return out

    def block(self, i, j, rect, streets, outer):
        x0, x1, z0, z1 = rect
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        name = "Quadra%d%d" % (i, j)
        hood = self.neighbourhood(cx, cz)
        plots = self.plots_in(rect)
        lots = [(p["x"][0], p["x"][1], p["z"][0], p["z"][1]) for p in plots if p["kind"] in ("lot", "shop")]
        # The raised pavement slab with its kerb, except where a lot opens to the street.
        slabs = subtract(rect, lots)
        slab_parts, kerb_parts = [], []
        for (a, b, c, d) in slabs:
            slab_parts.append(part("box", (b - a, self.kerb, d - c), ((a + b) / 2 - cx, self.kerb / 2, (c + d) / 2 - cz)))
            self.solid(((a + b) / 2, self.kerb / 2, (c + d) / 2), (b - a, self.kerb, d - c))
        for (a, b, c, d) in lots:
            a, b, c, d = max(a, x0), min(b, x1), max(c, z0), min(d, z1)
            slab_parts.append(part("box", (b - a, 0.02, d - c), ((a + b) / 2 - cx, 0.0, (c + d) / 2 - cz), slot=1))
        buildings, details, night, day = [], [], [], []
        ground = visual(name + "Calcada", (0, 0, 0), slab_parts, [M_PAVEMENT, M_LOT])
        self.tri(len(slab_parts), 12)
        kind_plots = {p["kind"]: p for p in plots}
        interior = (x0 + self.pave, x1 - self.pave, z0 + self.pave, z1 - self.pave)
        holes = [(p["x"][0] - 1, p["x"][1] + 1, p["z"][0] - 1, p["z"][1] + 1) for p in plots]
        walkins = [w for w in self.layout["walkIn"] if tuple(w["block"]) == tuple(streets_key(streets))]
        for side in ("south", "north", "west", "east"):
            if outer[side]:
                continue
            self.building_row(name, hood, interior, side, holes, walkins, (cx, cz), buildings, details, night, day,
                              self.street_name(side, streets))
        if "square" in kind_plots:
            self.square(kind_plots["square"], (cx, cz), details, night)
        if "park" in kind_plots:
            self.park(kind_plots["park"], (cx, cz), details)
        if "shop" in kind_plots:
            self.shop(kind_plots["shop"], (cx, cz), buildings, details, night)
        if "lot" in kind_plots:
            self.garage_yard(kind_plots["lot"], (cx, cz), details)
        self.street_furniture(rect, outer, (cx, cz), holes, details, night)
        night_group = group(name + "Noite", children=night)
        day_group = group(name + "Dia", children=day)
        self.night_groups.append("%s/%s/%s" % ("Cidade", name + "_%d" % self.layout["lod"]["buildings"], night_group["name"]))
        self.day_groups.append("%s/%s/%s" % ("Cidade", name + "_%d" % self.layout["lod"]["buildings"], day_group["name"]))
        detail_group = group(name + "Detalhes_%d" % self.layout["lod"]["details"], children=details, tag="LOD")
        self.block_info.append({"rect": rect, "streets": streets_key(streets), "origin": (cx, cz), "details": details,
                                "plots": [p["kind"] for p in plots]})
        children = [ground] + buildings + [day_group, night_group, detail_group]
        block = group(name + "_%d" % self.layout["lod"]["buildings"], (cx, 0, cz), children, tag="LOD")
        return block

    def street_name(self, side, streets):
        a, b, c, d = streets
        if side == "south":
            return self.name_of_z(c)
        if side == "north":
            return self.name_of_z(d)
        if side == "west":
            return self.name_of_x(a)
        return self.name_of_x(b)

    def name_of_z(self, z):
        for s in self.zs:
            if abs(s["z"] - z) < 0.01:
                return s["name"]
        return "Rua Sem Nome"

    def name_of_x(self, x):
        for s in self.xs:
            if abs(s["x"] - x) < 0.01:
                return s["name"]
        return "Rua Sem Nome"

    def building_row(self, bname, hood, interior, side, holes, walkins, origin, buildings, details, night, day, street):
        """Buildings along one street side of a block, fronts on the pavement's inner edge."""
        ix0, ix1, iz0, iz1 = interior
        along_x = side in ("south", "north")
        start, end = (ix0, ix1) if along_x else (iz0, iz1)
        # North and south rows take the corners; east and west rows fill between them.
        depth_max = min(14.0, ((iz1 - iz0) if along_x else (ix1 - ix0)) / 2 - 1)
        if not along_x:
            start, end = start + depth_max + 0.5, end - depth_max - 0.5
        if depth_max < 5 or end - start < 6:
            return
        pos = start
        index = 0
        wanted = [w for w in walkins if w["side"] == side]
        while end - pos >= 6:
            width = min(self.rng.choice([8, 9, 10, 12, 12, 14, 16]), end - pos)
            if end - pos - width < 6:
                width = end - pos
            depth = min(self.rng.choice([8, 10, 12, 14]), depth_max)
            a, b = pos, pos + width
            pos += width
            index += 1
            if along_x:
                fz = iz0 if side == "south" else iz1
                foot = (a, b, fz, fz + depth) if side == "south" else (a, b, fz - depth, fz)
            else:
                fx = ix0 if side == "west" else ix1
                foot = (fx, fx + depth, a, b) if side == "west" else (fx - depth, fx, a, b)
            if any(overlaps(foot, h) for h in holes):
                continue
            walk = None
            for w in wanted:
                at = start + w["at"] * (end - start)
                if a <= at < b and width >= 8:
                    walk = w
            num = self.house_number(side, a, b)
            self.building(bname, hood, foot, side, origin, buildings, details, night, day, walk, street, num,
                          "%s%s%d" % (bname, side[0].upper(), index))

    def house_number(self, side, a, b):
        base = int(round(((a + b) / 2 - min(self.bx[0], self.bz[0])) * 2))
        odd = side in ("south", "west")
        return max(1, base - (base % 2) + (1 if odd else 0))

    def building(self, bname, hood, foot, side, origin, buildings, details, night, day, walk, street, num, oname):
        x0, x1, z0, z1 = foot
        ox, oz = origin
        w, d = x1 - x0, z1 - z0
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        base = self.kerb
        lo, hi = hood["floors"]
        floors = self.rng.randint(lo, hi)
        shop = walk is not None or self.rng.random() < hood["shops"]
        ground_h = 3.6 if shop else 3.0
        upper = floors - 1
        height = ground_h + upper * 3.0
        colour_name, colour = self.rng.choice(PALETTE)
        body = mat("Parede" + colour_name, colour)
        normal, _ = FACING[side]
        front = self.front_centre(foot, side)
        width_front = w if side in ("south", "north") else d
        if walk:
            self.walk_in(walk, foot, side, origin, buildings, night, body, height, ground_h)
        else:
            parts = [part("box", (w, height, d), (cx - ox, base + height / 2, cz - oz))]
            awning = AWNINGS[self.rng.randrange(len(AWNINGS))]
            mats = [body, M_ROOF, M_GLASS, M_DOOR, M_TILE, mat("Toldo%d" % AWNINGS.index(awning), awning)]
            parts.append(part("box", (w + 0.3, 0.4, d + 0.3), (cx - ox, base + height + 0.2, cz - oz), slot=1))
            if floors <= 2 and hood["floors"][1] <= 3 and self.rng.random() < 0.7:
                parts.append(self.gable(foot, side, base + height + 0.4, origin))
            self.shop_front(parts, front, normal, side, width_front, ground_h, origin, shop)
            if shop:
                # The shop window glows at night.
                gx, gz = front[0] + normal[0] * 0.08 - origin[0], front[2] + normal[2] * 0.08 - origin[1]
                night.append(visual(oname + "VitrineAcesa", (0, 0, 0),
                                    [facade_plane(max(2.0, width_front - 3.0), 2.4, (gx, self.kerb + 1.4, gz), side)],
                                    [M_SHOP_NIGHT]))
            buildings.append(visual(oname, (0, 0, 0), parts, mats))
            self.tri(len(parts), 12)
            self.solid((cx, base + height / 2, cz), (w, height, d))
        if upper > 0:
            cols = max(2, min(6, int(round(width_front / 3.2))))
            fw, fh = width_front - 1.0, upper * 3.0
            fc = (front[0] + normal[0] * 0.03 - ox, base + ground_h + fh / 2, front[2] + normal[2] * 0.03 - oz)
            dayp = self.pics.facade(cols, upper, False)
            nightp = self.pics.facade(cols, upper, True, self.rng.randint(0, 1))
            day.append(visual(oname + "Janelas", (0, 0, 0), [facade_plane(fw, fh, fc, side)],
                              [mat("Fachada" + colour_name + os.path.basename(dayp)[:-4], colour, dayp)]))
            night.append(visual(oname + "JanelasAcesas", (0, 0, 0), [facade_plane(fw, fh, fc, side)],
                                [mat("Fachada" + os.path.basename(nightp)[:-4], (1, 1, 1), nightp, unlit=True)]))
            self.tri(1, 2)
        door = (front[0] + normal[0] * 1.2, 0.15, front[2] + normal[2] * 1.2)
        self.address_spots.append({"pos": door, "hood": hood["name"], "street": street, "num": num})

    def front_centre(self, foot, side):
        x0, x1, z0, z1 = foot
        if side == "south":
            return ((x0 + x1) / 2, 0, z0)
        if side == "north":
            return ((x0 + x1) / 2, 0, z1)
        if side == "west":
            return (x0, 0, (z0 + z1) / 2)
        return (x1, 0, (z0 + z1) / 2)

    def gable(self, foot, side, y, origin):
        """A tiled roof with its ridge along the street."""
        x0, x1, z0, z1 = foot
        w, d = x1 - x0, z1 - z0
        rise = 1.6
        s = rise / 0.866
        if side in ("south", "north"):
            return part("prism", (d + 0.6, w + 0.4, s), ((x0 + x1) / 2 - origin[0], y + 0.2887 * s, (z0 + z1) / 2 - origin[1]), (-90, 90, 0), slot=4)
        return part("prism", (w + 0.6, d + 0.4, s), ((x0 + x1) / 2 - origin[0], y + 0.2887 * s, (z0 + z1) / 2 - origin[1]), (-90, 0, 0), slot=4)

    def shop_front(self, parts, front, normal, side, width, ground_h, origin, shop):
        ox, oz = origin
        along = (1, 0, 0) if side in ("south", "north") else (0, 0, 1)
        fx, fz = front[0] + normal[0] * 0.05 - ox, front[2] + normal[2] * 0.05 - oz
        def sized(a, h, t):
            return (a, h, t) if side in ("south", "north") else (t, h, a)
        if shop:
            glass_w = max(2.0, width - 3.0)
            parts.append(slotted(facade_plane(glass_w, 2.4, (fx, self.kerb + 1.4, fz), side), 2))
            parts.append(part("box", sized(width - 0.6, 0.15, 1.4),
                              (fx + normal[0] * 0.7, self.kerb + ground_h - 0.5, fz + normal[2] * 0.7), slot=5))
        else:
            off = self.rng.uniform(-width / 4, width / 4)
            parts.append(slotted(facade_plane(1.2, 2.2, (fx + along[0] * off, self.kerb + 1.1, fz + along[2] * off), side), 3))
            for k in (-1, 1):
                wx = off + k * min(2.5, width / 3)
                if abs(wx) < width / 2 - 0.8:
                    parts.append(slotted(facade_plane(1.2, 1.2, (fx + along[0] * wx, self.kerb + 1.6, fz + along[2] * wx), side), 2))

    # ---- walk-in shops ----------------------------------------------------------------------------

    def walk_in(self, walk, foot, side, origin, buildings, night, body, height, ground_h):
        """A shop the player can walk into through a swinging door: hollow ground floor, solid above."""
        x0, x1, z0, z1 = foot
        ox, oz = origin
        w, d = x1 - x0, z1 - z0
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        base = self.kerb
        t = 0.3
        room_h = ground_h
        name = walk["name"].replace(" ", "")
        normal, yaw = FACING[side]
        front = self.front_centre(foot, side)
        # Work in a frame where the front faces -Z: u along the front, v inwards.
        fw, fd = (w, d) if side in ("south", "north") else (d, w)
        door_w = 1.4
        # Tall enough for a capsule that lifts itself by its step height while it walks.
        door_h = 2.85

        def world(u, v):
            # u along the front (left to right seen from the street), v from the front inwards.
            if side == "south":
                return (front[0] + u, front[2] + v)
            if side == "north":
                return (front[0] - u, front[2] - v)
            if side == "west":
                return (front[0] + v, front[2] - u)
            return (front[0] - v, front[2] + u)

        def box(u0, u1, v0, v1, y0, y1, slot, collide=True):
            (ax, az), (bx, bz) = world(u0, v0), world(u1, v1)
            centre = ((ax + bx) / 2, (y0 + y1) / 2, (az + bz) / 2)
            size = (abs(bx - ax), y1 - y0, abs(bz - az))
            if collide:
                self.solid(centre, size)
            return part("box", size, (centre[0] - ox, centre[1], centre[2] - oz), slot=slot)

        hw = fw / 2
        parts = [
            box(-hw, -door_w / 2, 0, t, base, base + room_h, 0),
            box(door_w / 2, hw, 0, t, base, base + room_h, 0),
            box(-door_w / 2, door_w / 2, 0, t, base + door_h, base + room_h, 0),
            box(-hw, hw, fd - t, fd, base, base + room_h, 0),
            box(-hw, -hw + t, t, fd - t, base, base + room_h, 0),
            box(hw - t, hw, t, fd - t, base, base + room_h, 0),
            box(-hw, hw, 0, fd, base + room_h, base + height, 0),
            box(-hw - 0.15, hw + 0.15, -0.15, fd + 0.15, base + height, base + height + 0.4, 1, False),
            # Inside: the floor; the counter and the shelves follow with the shop's own things.
            box(-hw + t, hw - t, t, fd - t, base, base + 0.02, 6, False),
            # Shop windows either side of the door, and the awning with the shop's colour.
            box(-hw + 0.6, -door_w / 2 - 0.4, -0.06, 0, base + 0.8, base + 2.6, 2, False),
            box(door_w / 2 + 0.4, hw - 0.6, -0.06, 0, base + 0.8, base + 2.6, 2, False),
            box(-hw + 0.3, hw - 0.3, -1.4, 0, base + room_h - 0.55, base + room_h - 0.4, 5, False),
            # The door frame lines the doorway's sides and top, so the wall's cut faces (lit by
            # the sun on one side) do not show as a bright strip beside the leaf.
            box(-door_w / 2 - 0.08, -door_w / 2 + 0.02, -0.04, t + 0.03, base, base + door_h + 0.02, 3, False),
            box(door_w / 2 - 0.02, door_w / 2 + 0.08, -0.04, t + 0.03, base, base + door_h + 0.02, 3, False),
            box(-door_w / 2 - 0.08, door_w / 2 + 0.08, -0.04, t + 0.03, base + door_h - 0.02, base + door_h + 0.08, 3, False),
        ]
        interior = mat("Interior" + name, (0.93, 0.9, 0.82))
        kind = SHOP_KINDS[walk["kind"]]
        mats = [body, M_ROOF, M_GLASS, M_DOOR, M_TILE, mat("Toldo" + name, AWNINGS[len(self.doors) % len(AWNINGS)]),
                M_FLOOR, M_COUNTER]
        # The inner faces of the walls show the room's own colour.
        parts.append(box(-hw + t, hw - t, fd - t - 0.02, fd - t, base, base + room_h, 8, False))
        parts.append(box(-hw + t, -hw + t + 0.02, t, fd - t, base, base + room_h, 8, False))
        parts.append(box(-hw + t, -door_w / 2 - 0.08, t, t + 0.02, base, base + room_h, 8, False))
        parts.append(box(door_w / 2 + 0.08, hw - t, t, t + 0.02, base, base + room_h, 8, False))
        parts.append(box(-door_w / 2 - 0.08, door_w / 2 + 0.08, t, t + 0.02, base + door_h + 0.08, base + room_h, 8, False))
        parts.append(box(hw - t - 0.02, hw - t, t, fd - t, base, base + room_h, 8, False))
        mats.append(interior)
        buildings.append(visual("Loja" + name, (0, 0, 0), parts, mats))
        self.tri(len(parts), 12)
        furniture = self.shop_furniture(kind, box, hw, fd, t, base)
        buildings.append(visual("Loja" + name + "Moveis", (0, 0, 0), furniture,
                                [mat("Prateleira" + name, kind["shelf"]), M_SHOWCASE, M_BENCH, mat("Caixa", (0.15, 0.15, 0.17)),
                                 mat("Balcao" + name, kind["counter"])]
                                + [mat("Produto%s%d" % (name, k), c) for k, c in enumerate(kind["goods"])]))
        self.tri(len(furniture), 12)
        # The sign on the awning's front edge, facing the street, and lamps under the ceiling.
        sx, sz = world(0, -1.43)
        buildings.append(sign("Letreiro" + name, walk["name"], fw - 1.2, 0.5,
                              (sx - ox, base + room_h - 0.68, sz - oz), side, kind["ink"] + (1,), kind["board"] + (1,)))
        buildings.append(visual("Loja" + name + "Sanefa", (0, 0, 0),
                                [box(-hw + 0.45, hw - 0.45, -1.42, -1.38, base + room_h - 0.95, base + room_h - 0.4, 0, False)],
                                [mat("Sanefa" + name, kind["board"])]))
        lamps = [0.5] if fd < 11 else [0.3, 0.7]
        for k, at in enumerate(lamps):
            lx, lz = world(0, fd * at)
            buildings.append({"name": "Loja%sLampada%d" % (name, k + 1), "position": r3((lx - ox, base + room_h - 0.35, lz - oz)),
                              "components": [{"type": "Light", "lightType": "Point", "range": round(max(fw, fd * len(lamps) / 2) * 0.9, 2),
                                              "intensity": 1.1, "color": [1.0, 0.94, 0.82, 1]}]})
        # At night the windows glow with the lit room behind them, as other shops' do.
        night.append(visual("Loja" + name + "VitrineAcesa", (0, 0, 0),
                            [box(-hw + 0.6, -door_w / 2 - 0.4, -0.08, -0.065, base + 0.8, base + 2.6, 0, False),
                             box(door_w / 2 + 0.4, hw - 0.6, -0.08, -0.065, base + 0.8, base + 2.6, 0, False)], [M_SHOP_NIGHT]))
        self.tri(2, 12)
        lx, lz = world(0, fd / 2)
        night.append(visual("Loja" + name + "Luz", (0, 0, 0),
                            [part("box", (1.2, 0.08, 1.2), (lx - ox, base + room_h - 0.1, lz - oz))], [M_CEILING_NIGHT]))
        # The door: the trigger volume straddles the doorway; the leaf hangs on its left post.
        dx, dz = world(0, t / 2)
        leaf_h = door_h - 0.05
        leaf_mesh = visual("Folha", (0, 0, 0), [part("box", (door_w - 0.05, leaf_h, 0.06), (door_w / 2, 0, 0)),
                                                part("box", (0.5, 0.9, 0.07), (door_w / 2, 0.5, 0), slot=1)],
                           [M_DOOR, M_GLASS], static=False)
        leaf = {"name": "Collider", "position": r3((-door_w / 2, 0.025 + leaf_h / 2, 0)),
                "components": [{"type": "BoxCollider", "center": r3((door_w / 2, 0, 0)), "size": r3((door_w - 0.05, leaf_h, 0.06))}],
                "children": [leaf_mesh]}
        door = {"name": "Porta" + name, "position": r3((dx - ox, base, dz - oz)), "rotation": [0, yaw_out(side), 0],
                "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1.4, 0], "size": [2.4, 2.8, 4.4]},
                               {"type": "DoorTrigger"}],
                "children": [leaf]}
        buildings.append(door)
        self.doors.append(walk["name"])
        self.door_spots.append((dx, dz))

    def shop_furniture(self, kind, box, hw, fd, t, base):
        """The counter across the back, shelves of goods along the side walls and what the kind of
        shop has in its room, in the shop's (u, v) frame; `box` adds a collider unless told not to.
        Nothing stands in the aisle from the door to the counter, nor just inside the door.
        Slots: 0 shelf, 1 glass, 2 wood, 3 dark, 4 counter, 5.. goods."""
        goods = len(kind["goods"])
        out = []
        counter = fd - 3.2
        out.append(box(-hw + 1.2, hw - 1.2, counter, counter + 0.8, base, base + 1.1, 4))
        out.append(box(-0.5, -0.1, counter + 0.2, counter + 0.55, base + 1.1, base + 1.35, 3, False))  # the till
        # Shelves along both side walls, three rows of goods on each.
        s0, s1 = SHOP_ENTRY, fd - 1.5
        for sgn in (-1, 1):
            inner, outer = sgn * (hw - t - 0.5), sgn * (hw - t)
            out.append(box(min(inner, outer), max(inner, outer), s0, s1, base, base + 2.0, 0))
            face = inner - sgn * 0.08
            for row, hy in enumerate((0.45, 1.05, 1.65)):
                n = 3
                step = (s1 - s0 - 0.2) / n
                for k in range(n):
                    a = s0 + 0.1 + k * step
                    out.append(box(min(inner, face), max(inner, face), a + 0.05, a + step - 0.05,
                                   base + hy, base + hy + 0.3, 5 + (row + k + (sgn > 0)) % goods, False))
        # Either side of the aisle, between it and the wall shelves.
        a0, a1 = SHOP_AISLE, hw - t - 0.5 - 0.9
        room = kind["room"]
        v0, v1 = SHOP_ENTRY + 0.4, counter - 0.9
        if a1 - a0 >= 0.5 and v1 - v0 >= 1.0:
            for sgn in (-1, 1):
                lo, hi = sorted((sgn * a0, sgn * min(a1, a0 + 0.7)))
                if "gondolas" in room:
                    out.append(box(lo, hi, v0, v1, base, base + 1.5, 0))
                    for row, hy in enumerate((0.35, 0.85)):
                        for k, face in enumerate((lo - 0.06, hi + 0.06)):
                            out.append(box(min(face, lo if k == 0 else hi), max(face, lo if k == 0 else hi), v0 + 0.1, v1 - 0.1,
                                           base + hy, base + hy + 0.35, 5 + (row + k) % goods, False))
                if "racks" in room:
                    mid = (lo + hi) / 2
                    out.append(box(mid - 0.03, mid + 0.03, v0, v1, base + 1.45, base + 1.5, 3, False))
                    for end in (v0, v1):
                        out.append(box(mid - 0.03, mid + 0.03, end - 0.03, end + 0.03, base, base + 1.5, 3, False))
                    out.append(box(lo, hi, v0, v1, base, base + 0.05, 3))
                    n = max(2, int((v1 - v0) / 0.5))
                    for k in range(n):
                        a = v0 + 0.1 + k * (v1 - v0 - 0.2) / n
                        out.append(box(mid - 0.25, mid + 0.25, a, a + 0.12, base + 0.55, base + 1.42, 5 + k % goods, False))
                if "stools" in room:
                    # A small table with a stool on either side.
                    vm = (v0 + v1) / 2
                    out.append(box(lo, hi, vm - 0.4, vm + 0.4, base, base + 0.75, 2))
                    for dv in (-0.75, 0.75):
                        out.append(box(lo + 0.15, hi - 0.15, vm + dv - 0.2, vm + dv + 0.2, base, base + 0.45, 2))
        if "stools" in room:
            # Stools along the counter, clear of the aisle.
            u = SHOP_AISLE + 0.3
            while u < hw - 1.5:
                for sgn in (-1, 1):
                    out.append(box(sgn * u - 0.2, sgn * u + 0.2, counter - 0.6, counter - 0.2, base, base + 0.7, 3))
                u += 0.9
        if "display" in room:
            # A glass case on the counter with the day's goods inside.
            out.append(box(0.3, hw - 1.6, counter + 0.05, counter + 0.75, base + 1.1, base + 1.55, 1, False))
            u = 0.45
            while u < hw - 1.9:
                out.append(box(u, u + 0.25, counter + 0.2, counter + 0.6, base + 1.12, base + 1.3, 5 + int(u * 4) % goods, False))
                u += 0.4
        return out

    # ---- street furniture ------------------------------------------------------------------------

    def tree(self, x, z, origin, y=None, scale=1.0, collide=True, room=None):
        """A tree; `room` (the distance to a facade behind it, and the way away from it) keeps
        its crown out of the building: a smaller crown, leaning over the street."""
        y = self.kerb if y is None else y
        ox, oz = origin
        h = self.rng.uniform(2.2, 3.2) * scale
        c = self.rng.uniform(2.4, 3.4) * scale
        leaves = 1 if self.rng.random() < 0.5 else 2
        cx, cz = x, z
        if room is not None:
            reach, (ax, az) = room
            c = min(c, 2.6)
            lean = max(0.0, c / math.sqrt(2) - reach)
            cx, cz = x + ax * lean, z + az * lean
        parts = [part("box", (0.3, h, 0.3), (x - ox, y + h / 2, z - oz)),
                 part("box", (c, c * 0.8, c), (cx - ox, y + h + c * 0.3, cz - oz), (0, 45, 0), slot=leaves),
                 part("box", (c * 0.7, c * 0.6, c * 0.7), (cx - ox, y + h + c * 0.85, cz - oz), (0, 20, 0), slot=leaves)]
        if collide:
            self.solid((x, y + h / 2, z), (0.35, h, 0.35))
        self.tri(3, 12)
        return parts

    def lamp(self, x, z, facing, origin, lamps, night):
        ox, oz = origin
        nx, nz = facing
        top = self.kerb + LAMP_HEIGHT
        parts = [part("box", (0.18, LAMP_HEIGHT, 0.18), (x - ox, self.kerb + LAMP_HEIGHT / 2, z - oz)),
                 part("box", (0.12 + abs(nx) * 1.3, 0.12, 0.12 + abs(nz) * 1.3), (x + nx * 0.65 - ox, top, z + nz * 0.65 - oz)),
                 part("box", (0.5, 0.18, 0.5), (x + nx * 1.3 - ox, top - 0.1, z + nz * 1.3 - oz), slot=1)]
        lamps.extend(parts)
        self.tri(3, 12)
        self.solid((x, self.kerb + LAMP_HEIGHT / 2, z), (0.2, LAMP_HEIGHT, 0.2))
        hx, hz = x + nx * 1.3 - ox, z + nz * 1.3 - oz
        night.append(visual("Lampada", (hx, top - 0.22, hz), [part("box", (0.42, 0.06, 0.42), (0, 0, 0))], [M_LAMP_NIGHT]))
        halo = {"name": "Halo", "position": r3((hx, top - 0.35, hz)),
                "components": [{"type": "MeshFilter", "parts": [part("plane", (0.1, 1, 0.1), (0, 0, 0), (-90, 0, 0))]},
                               {"type": "MeshRenderer", "materials": [self.halo_material]},
                               {"type": "BightLight", "size": 1.0}]}
        night.append(halo)

    def street_furniture(self, rect, outer, origin, holes, details, night):
        """Trees and lamps along the pavements of a block."""
        x0, x1, z0, z1 = rect
        lamps, trees = [], []
        k = self.pave * 0.35
        sides = []
        if not outer["south"]:
            sides.append(("south", [(x, z0 + k) for x in frange(x0 + 6, x1 - 6, 13)], (0, -1)))
        if not outer["north"]:
            sides.append(("north", [(x, z1 - k) for x in frange(x0 + 12, x1 - 6, 13)], (0, 1)))
        if not outer["west"]:
            sides.append(("west", [(x0 + k, z) for z in frange(z0 + 9, z1 - 6, 13)], (-1, 0)))
        if not outer["east"]:
            sides.append(("east", [(x1 - k, z) for z in frange(z0 + 15, z1 - 6, 13)], (1, 0)))
        for _, spots, facing in sides:
            for n, (x, z) in enumerate(spots):
                if any(h[0] - 1 < x < h[1] + 1 and h[2] - 1 < z < h[3] + 1 for h in holes):
                    continue
                if n % 3 == 0:
                    self.lamp(x, z, facing, origin, lamps, night)
                else:
                    trees.extend(self.tree(x, z, origin, room=(self.pave - k - 0.1, facing)))
        if lamps:
            details.append(visual("Postes", (0, 0, 0), lamps, [M_POLE, M_LAMP]))
        if trees:
            details.append(visual("Arvores", (0, 0, 0), trees, [M_TRUNK, M_LEAVES, M_LEAVES2]))

    def square(self, plot, origin, details, night):
        ox, oz = origin
        x0, x1 = plot["x"]
        z0, z1 = plot["z"]
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        y = self.kerb
        parts = [part("box", (x1 - x0 - 6, 0.03, z1 - z0 - 6), (cx - ox, y, cz - oz), slot=1),
                 part("box", (3, 0.03, z1 - z0), (cx - ox, y + 0.01, cz - oz)),
                 part("box", (x1 - x0, 0.03, 3), (cx - ox, y + 0.01, cz - oz)),
                 # The fountain before the church, the bandstand in the middle.
                 part("cylinder", (5, 0.35, 5), (cx - ox, y + 0.35, cz + 14 - oz), slot=2),
                 part("cylinder", (4.3, 0.05, 4.3), (cx - ox, y + 0.66, cz + 14 - oz), slot=3),
                 part("cylinder", (0.6, 0.8, 0.6), (cx - ox, y + 1.2, cz + 14 - oz), slot=2)]
        self.solid((cx, y + 0.35, cz + 14), (4.6, 0.7, 4.6))
        trees = []
        for k, (tx, tz) in enumerate([(x0 + 3, z0 + 4), (x1 - 3, z0 + 4), (x0 + 3, z1 - 4), (x1 - 3, z1 - 4),
                                      (x0 + 3, cz - 8), (x1 - 3, cz - 8), (x0 + 3, cz + 8), (x1 - 3, cz + 8),
                                      (cx - 6, z0 + 10), (cx + 6, z0 + 10)]):
            trees.extend(self.tree(tx, tz, origin, scale=1.3))
        benches = []
        for bx, bz, rot in [(cx - 2.6, cz - 6, 90), (cx + 2.6, cz - 6, 90), (cx - 2.6, cz + 6, 90), (cx + 2.6, cz + 6, 90)]:
            benches.append(part("box", (1.8, 0.1, 0.5), (bx - ox, y + 0.45, bz - oz), (0, rot, 0)))
            benches.append(part("box", (1.8, 0.5, 0.08), (bx - ox + (0.25 if bx > cx else -0.25), y + 0.7, bz - oz), (0, rot, 0)))
            self.solid((bx, y + 0.45, bz), (0.5, 0.9, 1.8))
        details.append(visual("Praca", (0, 0, 0), parts, [M_STONE, M_GRASS, M_STONE, M_WATER]))
        details.append(visual("PracaArvores", (0, 0, 0), trees, [M_TRUNK, M_LEAVES, M_LEAVES2]))
        details.append(visual("PracaBancos", (0, 0, 0), benches, [M_BENCH]))
        self.tri(3, 12)
        self.tri(3, 96)
        # Lamps beside the two paths, clear of the middle where the Christmas tree and its gifts
        # stand in season; their heads hang over the paths.
        lamps = []
        for lx, lz, facing in SQUARE_LAMPS:
            self.lamp(cx + lx, cz + lz, facing, origin, lamps, night)
        details.append(visual("PracaPostes", (0, 0, 0), lamps, [M_POLE, M_LAMP]))

    def park(self, plot, origin, details):
        ox, oz = origin
        x0, x1 = plot["x"]
        z0, z1 = plot["z"]
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        y = self.kerb
        parts = [part("box", (x1 - x0 - 2, 0.03, z1 - z0 - 2), (cx - ox, y, cz - oz), slot=1),
                 part("box", (x1 - x0 - 2, 0.035, 2.5), (cx - ox, y + 0.005, cz - oz)),
                 part("box", (2.5, 0.035, z1 - z0 - 2), (cx - ox, y + 0.005, cz - oz)),
                 part("box", (12, 0.04, 8), (cx + 12 - ox, y + 0.01, cz + 12 - oz), slot=2)]
        details.append(visual("Parque", (0, 0, 0), parts, [M_STONE, M_GRASS, M_WATER]))
        trees = []
        rng = self.rng
        for _ in range(22):
            tx, tz = rng.uniform(x0 + 3, x1 - 3), rng.uniform(z0 + 3, z1 - 3)
            if abs(tx - cx) < 2.5 or abs(tz - cz) < 2.5 or (abs(tx - cx - 12) < 7 and abs(tz - cz - 12) < 5):
                continue
            trees.extend(self.tree(tx, tz, origin, scale=rng.uniform(1.0, 1.5)))
        details.append(visual("ParqueArvores", (0, 0, 0), trees, [M_TRUNK, M_LEAVES, M_LEAVES2]))

    def shop(self, plot, origin, buildings, details, night):
        """The vehicle shop: a showroom behind an open forecourt where the stands stand."""
        ox, oz = origin
        x0, x1 = plot["x"]
        z0, z1 = plot["z"]
        y = 0.0
        back = z0 + 9
        h = 6.0
        w = x1 - x0
        cx = (x0 + x1) / 2
        parts = [part("box", (w, h, back - z0), (cx - ox, y + h / 2, (z0 + back) / 2 - oz)),
                 part("box", (w - 4, 3.0, 0.1), (cx - ox, y + 1.8, back + 0.05 - oz), slot=2),
                 part("box", (w - 1, 1.2, 0.3), (cx - ox, y + h - 0.8, back + 0.2 - oz), slot=1),
                 part("box", (w + 0.3, 0.4, back - z0 + 0.3), (cx - ox, y + h + 0.2, (z0 + back) / 2 - oz), slot=3)]
        self.solid((cx, y + h / 2, (z0 + back) / 2), (w, h, back - z0))
        buildings.append(visual("LojaDeVeiculos", (0, 0, 0), parts,
                                [mat("ParedeLoja", (0.92, 0.92, 0.94)), mat("LetreiroLoja", (0.85, 0.12, 0.12)), M_GLASS, M_ROOF]))
        self.tri(len(parts), 12)
        night.append(visual("LojaDeVeiculosLuz", (0, 0, 0),
                            [part("box", (w - 4.2, 2.8, 0.05), (cx - ox, y + 1.8, back + 0.12 - oz))],
                            [mat("VitrineAcesa", (1.0, 0.95, 0.82), unlit=True)]))
        lamps = []
        for lx in (x0 + 2, x1 - 2):
            self.lamp(lx, z1 - 3, (1 if lx < cx else -1, 0), origin, lamps, night)
        details.append(visual("LojaPostes", (0, 0, 0), lamps, [M_POLE, M_LAMP]))
        # The motorbike showroom's name on its red band, over the row of motorbike stands, and the
        # car stands' own sign on a pylon beside them, both facing the avenue.
        motos = plot["motorbikes"]
        buildings.append(sign("LetreiroMotos", "Loja de Motos", 12.0, 1.1,
                              (motos - ox, y + h - 0.8, back + 0.37 - oz), "north", (1, 1, 1, 1), (0.78, 0.12, 0.12, 1)))
        px, pz = plot["carSign"]
        self.solid((px, 2.1, pz - 0.26), (0.3, 4.2, 0.3))
        buildings.append(visual("PlacaCarros", (0, 0, 0),
                                [part("box", (0.3, 4.2, 0.3), (px - ox, 2.1, pz - 0.26 - oz)),
                                 part("box", (3.5, 1.45, 0.2), (px - ox, 4.2, pz - oz), slot=1)],
                                [M_POLE, mat("PlacaCarrosMoldura", (0.14, 0.32, 0.62))]))
        buildings.append(sign("LetreiroCarros", "Loja de Carros", 3.3, 1.25, (px - ox, 4.2, pz + 0.11 - oz), "north",
                              (1, 1, 1, 1), (0.16, 0.38, 0.72, 1)))

    def garage_yard(self, plot, origin, details):
        """The garage's yard: a low wall round the lot's three inner sides, and a paved drive from
        the garage's gate (which faces the yard) round its side to the street."""
        ox, oz = origin
        x0, x1 = plot["x"]
        z0, z1 = plot["z"]
        t, wh = 0.2, 1.0
        walls, paving = [], []
        # The side walls stop short of the street: the pavement's width on the west, where the
        # pavement runs on past the lot, and a way out beside the drive on the east.
        for (a, b, c, d) in [(x0, x0 + t, z0 + self.pave, z1), (x0, x1, z1 - t, z1), (x1 - t, x1, z0 + 4, z1)]:
            walls.append(part("box", (b - a, wh, d - c), ((a + b) / 2 - ox, wh / 2, (c + d) / 2 - oz)))
            walls.append(part("box", (b - a + 0.1, 0.08, d - c + 0.1), ((a + b) / 2 - ox, wh + 0.04, (c + d) / 2 - oz),
                              slot=1))
            self.solid(((a + b) / 2, wh / 2, (c + d) / 2), (b - a, wh, d - c))
        for (a, b, c, d) in plot["drive"]:
            paving.append(part("box", (b - a, 0.03, d - c), ((a + b) / 2 - ox, 0.015, (c + d) / 2 - oz)))
        planters = []
        for px in frange(x0 + 2.5, x1 - 2.5, 4.5):
            planters.append(part("box", (1.6, 0.5, 0.8), (px - ox, 0.25, z1 - 0.7 - oz)))
            planters.append(part("box", (1.4, 0.35, 0.6), (px - ox, 0.62, z1 - 0.7 - oz), slot=1))
            self.solid((px, 0.25, z1 - 0.7), (1.6, 0.5, 0.8))
        details.append(visual("GaragemMuro", (0, 0, 0), walls, [M_WALL, M_KERB]))
        details.append(visual("GaragemEntrada", (0, 0, 0), paving, [mat("GaragemEntrada", (0.45, 0.45, 0.47))]))
        details.append(visual("GaragemCanteiros", (0, 0, 0), planters, [M_BENCH, M_LEAVES2]))
        self.tri(len(walls) + len(paving) + len(planters), 12)

    # ---- addresses -------------------------------------------------------------------------------

    def addresses(self):
        spots = self.address_spots
        want = self.layout["addresses"]["count"]
        step = max(1, len(spots) // want)
        chosen = spots[::step][:want]
        out = []
        seen = set()
        for k, s in enumerate(chosen):
            name = "Adress-%d-%d-0-0-%s-%s-%d" % (k // 10, k % 10, s["hood"], s["street"], s["num"])
            while name in seen:
                s["num"] += 2
                name = "Adress-%d-%d-0-0-%s-%s-%d" % (k // 10, k % 10, s["hood"], s["street"], s["num"])
            seen.add(name)
            out.append({"name": name, "tag": "Adress", "position": r3(s["pos"])})
        # A corner house with a second door on the side street answers to the same address.
        first = out[0]
        p = first["position"]
        out.append({"name": first["name"], "tag": "Adress", "position": r3((p[0] + 4, p[1], p[2]))})
        return out

    # ---- street life -------------------------------------------------------------------------------

    def block_at(self, x, z):
        for b in self.block_info:
            x0, x1, z0, z1 = b["rect"]
            if x0 <= x <= x1 and z0 <= z <= z1:
                return b
        return None

    def clear_of_places(self, x, z, addresses, room):
        """Whether (x, z) keeps `room` (and more for what needs more) from the places the game uses."""
        life = self.layout["streetLife"]
        if any(math.hypot(x - p[0], z - p[1]) < room for p in life["keepClear"]):
            return False
        if any(math.hypot(x - p[0], z - p[1]) < room + 5 for p in self.layout["depots"]["at"]):
            return False
        if any(math.hypot(x - a["position"][0], z - a["position"][2]) < room + 4 for a in addresses):
            return False
        return not any(math.hypot(x - d[0], z - d[1]) < room + 2 for d in self.door_spots)

    def parked_cars(self, addresses):
        """Cars parked along the kerbs, bonnet to boot, on the free stretches between crossroads:
        not before a lot's opening, the square, a depot, an address or a shop door. Each block's
        cars are one merged mesh in its detail group, each car a solid box."""
        life = self.layout["streetLife"]
        rng = random.Random(self.layout["seed"] + 40)
        looks = [make_cars.parked_look(m) for m in make_cars.PARKED]
        # Few paints, so the parked cars cost few draws.
        paints = [(0.92, 0.92, 0.9), (0.55, 0.57, 0.6), (0.7, 0.12, 0.1), (0.16, 0.3, 0.6)]
        mats = list(make_cars.PARKED_MATERIALS) + [mat("CarroEstacionadoPintura%d" % k, c + (1,)) for k, c in enumerate(paints)]
        lane = self.half - 1.05
        spots = []
        open_streets = lambda streets: [t for t in streets if t["name"] not in life["noParking"]]  # noqa: E731
        for s in open_streets(self.zs):
            for side in (-1, 1):
                for x in frange(self.bx[0] + 8, self.bx[1] - 8, life["parkedEvery"]):
                    spots.append((x, s["z"] + side * lane, 90 if side < 0 else -90, (x, s["z"] + side * (self.half + 1))))
        for s in open_streets(self.xs):
            for side in (-1, 1):
                for z in frange(self.bz[0] + 8, self.bz[1] - 8, life["parkedEvery"]):
                    spots.append((s["x"] + side * lane, z, 0 if side > 0 else 180, (s["x"] + side * (self.half + 1), z)))
        per_block, rows = {}, {}
        for x, z, yaw, kerb in spots:
            along_x = yaw in (90, -90)
            if any(abs((x if along_x else z) - c) < self.edge + 7 for c in ([t["x"] for t in self.xs] if along_x else [t["z"] for t in self.zs])):
                continue
            block = self.block_at(*kerb)
            if block is None or "square" in block["plots"]:
                continue
            if any(p["kind"] in ("lot", "shop") and p["x"][0] - 4 < kerb[0] < p["x"][1] + 4 and p["z"][0] - 4 < kerb[1] < p["z"][1] + 4
                   for p in self.plots):
                continue
            if not self.clear_of_places(x, z, addresses, 4.5):
                continue
            # Cars stand in rows along some stretches between crossroads and hardly anywhere else.
            cross = [t["x"] for t in self.xs] if along_x else [t["z"] for t in self.zs]
            stretch = (round(kerb[1] if along_x else kerb[0], 2), sum(1 for c in cross if c < (x if along_x else z)))
            if stretch not in rows:
                rows[stretch] = rng.random() < life["parkedStretches"]
            if rng.random() > (life["parkedShare"] if rows[stretch] else 0.03):
                continue
            per_block.setdefault(id(block), (block, []))[1].append((x, z, yaw, rng.randrange(len(looks)), rng.randrange(len(paints))))
        for block, cars in per_block.values():
            ox, oz = block["origin"]
            parts = []
            for x, z, yaw, look, paint in cars:
                pieces, size, centre = looks[look]
                c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
                for p in pieces:
                    px, py, pz = p["position"]
                    q = dict(p, position=r3((x + px * c + pz * s_ - ox, py, z - px * s_ + pz * c - oz)))
                    rot = list(p.get("rotation", [0, 0, 0]))
                    q["rotation"] = r3((rot[0], rot[1] + yaw, rot[2]))
                    slot = p["slot"]
                    q["slot"] = len(make_cars.PARKED_MATERIALS) + paint if slot == 0 else slot - 1
                    parts.append(q)
                w, h, l = size
                self.solid((x, centre[1], z), (l, h, w) if yaw in (90, -90) else (w, h, l), "CarroEstacionado")
                self.parked.append((x, z))
            # Not static: one mesh a block, culled on its own, costs less than joining the static
            # batches (drawn whole, and merged again at every level-of-detail change).
            block["details"].append(visual("CarrosEstacionados", (0, 0, 0), parts, mats, static=False))
            self.tri(len(parts), 12)

    def pedestrians(self):
        """People walking round the pavements of some blocks, the same way round at the same pace
        (they never catch each other up), on a line 0.8 from the facades."""
        life = self.layout["streetLife"]
        rng = random.Random(self.layout["seed"] + 50)
        shirts = [(0.85, 0.2, 0.2), (0.2, 0.45, 0.8), (0.95, 0.8, 0.2), (0.3, 0.65, 0.35), (0.95, 0.95, 0.95), (0.6, 0.3, 0.6)]
        trousers = [(0.15, 0.2, 0.35), (0.25, 0.25, 0.27), (0.45, 0.35, 0.25), (0.7, 0.68, 0.6)]
        skins = [(0.94, 0.78, 0.64), (0.78, 0.57, 0.42), (0.55, 0.38, 0.26), (0.36, 0.24, 0.16)]
        hairs = [(0.1, 0.07, 0.05), (0.35, 0.22, 0.1), (0.8, 0.65, 0.35), (0.55, 0.55, 0.55)]
        inset = self.pave - 0.8
        n = 0
        for key in life["pedestrianBlocks"]:
            block = next(b for b in self.block_info if b["streets"] == streets_key(key))
            x0, x1, z0, z1 = block["rect"]
            ox, oz = block["origin"]
            route = [(x0 + inset, self.kerb, z0 + inset), (x1 - inset, self.kerb, z0 + inset),
                     (x1 - inset, self.kerb, z1 - inset), (x0 + inset, self.kerb, z1 - inset)]
            if rng.random() < 0.5:
                route.reverse()
            lap = 2 * (x1 - x0 + z1 - z0 - 4 * inset)
            speed = round(rng.uniform(1.15, 1.45), 2)
            for k in range(life["pedestriansPerBlock"]):
                at = point_along(route, lap * (k + rng.uniform(0.1, 0.4)) / life["pedestriansPerBlock"])
                colours = [rng.choice(shirts), rng.choice(skins), rng.choice(hairs), rng.choice(trousers)]
                n += 1
                block["details"].append(figure("Pedestre%d" % n, (at[0] - ox, at[1], at[2] - oz), route, speed, colours))
                self.tri(7, 12)

    # ---- Christmas -------------------------------------------------------------------------------

    def facade_to_facade(self, x, z, height, reach=6):
        """The x nearest to `x` (within `reach`) where the street along X at `z` has a building at
        least `height` tall on both sides, or None."""
        for dx in sorted(range(-reach, reach + 1), key=abs):
            if all(self.solid_at((x + dx, height + 0.2, z + side * self.edge)) for side in (-1, 1)):
                return x + dx
        return None

    def solid_at(self, point, tol=0.05):
        for s in self.solids:
            c, size = s["position"], s["components"][0]["size"]
            if all(abs(point[i] - c[i]) <= size[i] / 2 + tol for i in range(3)):
                return s
        return None

    def christmas(self):
        sq = next(p for p in self.plots if p["kind"] == "square")
        cx, cz = (sq["x"][0] + sq["x"][1]) / 2, (sq["z"][0] + sq["z"][1]) / 2
        y = self.kerb
        tree_parts = [part("box", (0.6, 1.6, 0.6), (0, 0.8, 0)), part("cylinder", (3.2, 0.3, 3.2), (0, 0.3, 0), slot=2)]
        for k, (r, hh, yy) in enumerate([(3.6, 2.6, 1.6), (2.9, 2.4, 3.6), (2.2, 2.2, 5.4), (1.4, 2.0, 7.0)]):
            tree_parts.append(part("prism", (r * 1.7, hh, r * 1.7), (0, yy + hh / 2, 0), (0, k * 40, 0), slot=1))
            tree_parts.append(part("prism", (r * 1.7, hh, r * 1.7), (0, yy + hh / 2, 0), (0, k * 40 + 60, 0), slot=1))
        star = [part("box", (0.7, 0.7, 0.15), (0, 9.4, 0), (0, 0, 45))]
        tree = visual("Arvore", (cx, y, cz), tree_parts, [M_TRUNK, mat("Pinheiro", (0.10, 0.42, 0.20)), mat("Vaso", (0.75, 0.12, 0.12))])
        # Solid: players and vehicles stop at the pot and the lower branches instead of passing through.
        tree["components"].append({"type": "BoxCollider", "size": [4.2, 9.0, 4.2], "center": [0, 4.5, 0]})
        bulbs = []
        rng = random.Random(self.layout["seed"] + 25)
        for k in range(36):
            level = k % 4
            r, yy = [(3.3, 2.0), (2.7, 4.0), (2.0, 5.8), (1.2, 7.4)][level]
            a = k * 137.5
            bx, bz = math.sin(math.radians(a)) * r, math.cos(math.radians(a)) * r
            bulbs.append({"name": "Luz%d" % k, "position": r3((bx, yy, bz)),
                          "components": [{"type": "MeshFilter", "shape": "box", "size": [0.36, 0.36, 0.36]},
                                         {"type": "MeshRenderer", "materials": [mat("LuzDeNatal", (1, 1, 1), unlit=True)]},
                                         {"type": "ChristimasTree", "speed": round(rng.uniform(0.6, 1.4), 2)}]})
        tree_lights = group("LuzesArvore", (cx, y, cz), bulbs + [visual("Estrela", (0, 0, 0), star, [mat("Estrela", (1, 0.85, 0.2), unlit=True)], static=False)])
        # Garlands across the main streets around the square, from facade to facade (a street
        # side without a building tall enough there takes none), and strings from the tree's top
        # down to the heads of the square's lamps.
        garlands, garland_lights = [], []

        def bulb(at, size):
            garland_lights.append({"name": "Luz%d" % len(garland_lights), "position": r3(at),
                                   "components": [{"type": "MeshFilter", "shape": "box", "size": [size] * 3},
                                                  {"type": "MeshRenderer", "materials": [mat("LuzDeNatal", (1, 1, 1), unlit=True)]},
                                                  {"type": "ChristimasTree", "speed": round(rng.uniform(0.6, 1.4), 2)}]})

        hang = 6.0
        for s in self.zs:
            if s["z"] not in (5, 65):
                continue
            for nominal in frange(-40, 80, 20):
                gx = self.facade_to_facade(nominal, s["z"], hang)
                if gx is None:
                    continue
                garlands.append(part("box", (0.05, 0.05, 2 * self.edge), (gx, hang, s["z"])))
                for k in range(7):
                    off = (k - 3) * 1.7
                    bulb((gx, hang - 0.16, s["z"] + off), 0.22)
        top = (cx, y + 8.6, cz)
        for lx, lz, _ in SQUARE_LAMPS:
            post = (cx + lx, y + LAMP_HEIGHT - 0.05, cz + lz)
            garlands.append(wire(top, post))
            for k in range(1, 8):
                t = k / 8.0
                bulb(tuple(top[i] + (post[i] - top[i]) * t - (0.14 if i == 1 else 0) for i in range(3)), 0.2)
        wires = visual("Fios", (0, 0, 0), garlands, [mat("Fio", (0.15, 0.15, 0.15))])
        street_lights = group("LuzesRuas", (0, 0, 0), garland_lights)
        presents = []
        for k in range(6):
            a = math.radians(k * 60 + 15)
            px, pz = math.sin(a) * 2.6, math.cos(a) * 2.6
            presents.append(part("box", (0.8, 0.6, 0.8), (cx + px, y + 0.3, cz + pz), (0, k * 25, 0), slot=k % 3))
        gifts = visual("Presentes", (0, 0, 0), presents,
                       [mat("PresenteVermelho", (0.85, 0.15, 0.15)), mat("PresenteDourado", (0.95, 0.75, 0.2)),
                        mat("PresenteAzul", (0.2, 0.4, 0.85))])
        # A music box plays by the tree: heard across the square, gone a street away.
        music = {"name": "CaixinhaDeMusica", "position": r3((cx, y + 1.2, cz)),
                 "components": [{"type": "AudioSource", "clip": "MusicBox", "loop": True, "playOnAwake": True,
                                 "spatial": True, "minDistance": 5, "maxDistance": 32}]}
        return {
            "name": "Christmas",
            "components": [{"type": "Cristmas", "lights": ["LuzesArvore", "LuzesRuas"]}],
            "children": [tree, gifts, wires, tree_lights, street_lights, music],
        }

    # ---- output ----------------------------------------------------------------------------------

    def build(self):
        scenery = self.street_lines()
        blocks = self.build_blocks()
        addresses = self.addresses()
        self.parked_cars(addresses)
        self.pedestrians()
        sun = {"name": "Sol", "rotation": [48, -35, 0],
               "components": [{"type": "Light", "intensity": 1.0},
                              {"type": "NightLights", "nightObjects": self.night_groups, "dayObjects": self.day_groups}]}
        settings = {"name": "Iluminacao",
                    "components": [{"type": "RenderSettings", "ambientSkyColor": [1, 1, 1, 1],
                                    "ambientEquatorColor": [0.95, 0.95, 0.95, 1], "ambientGroundColor": [0.9, 0.9, 0.9, 1],
                                    "ambientIntensity": 0.55, "fog": True,
                                    "fogColor": [0.5411765, 0.6, 0.5901961, 1],
                                    "fogStartDistance": self.layout["fog"]["start"],
                                    "fogEndDistance": self.layout["fog"]["end"]}]}
        city = {
            "name": "City",
            "children": [settings, sun,
                         group("Cidade", children=scenery + blocks),
                         group("Solidos", children=self.solids),
                         group("Enderecos", children=addresses)],
        }
        return city


def own_materials(obj, suffix):
    """Gives a block its own copies of the materials. Static scenery is batched by material, so
    this keeps each block's batches together in space, where the renderer can cull them."""
    for comp in obj.get("components", []):
        if comp["type"] == "MeshRenderer":
            comp["materials"] = [dict(m, name=m["name"] + " " + suffix) for m in comp["materials"]]
    for child in obj.get("children", []):
        own_materials(child, suffix)


def wire(a, b, thick=0.05):
    """A thin box from point a to point b."""
    d = [b[i] - a[i] for i in range(3)]
    flat_length = math.hypot(d[0], d[2])
    length = math.hypot(flat_length, d[1])
    pitch = -math.degrees(math.atan2(d[1], flat_length))
    yaw = math.degrees(math.atan2(d[0], d[2]))
    mid = tuple((a[i] + b[i]) / 2 for i in range(3))
    return part("box", (thick, thick, length), mid, (pitch, yaw, 0))


def point_along(route, distance):
    """The point `distance` along the closed loop `route`."""
    while True:
        for a, b in zip(route, route[1:] + route[:1]):
            length = math.dist(a, b)
            if distance <= length:
                t = distance / length
                return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))
            distance -= length


def figure(name, position, route, speed, colours):
    """A walking person: body, arms and head in one mesh, and two legs that swing from the hips.
    Colours: shirt, skin, hair, trousers."""
    shirt, skin, hair, trousers = colours
    body = [part("box", (0.4, 0.56, 0.24), (0, 1.13, 0)),
            part("box", (0.1, 0.56, 0.12), (-0.26, 1.1, 0)), part("box", (0.1, 0.56, 0.12), (0.26, 1.1, 0)),
            part("box", (0.09, 0.1, 0.1), (-0.26, 0.77, 0), slot=1), part("box", (0.09, 0.1, 0.1), (0.26, 0.77, 0), slot=1),
            part("box", (0.2, 0.24, 0.22), (0, 1.56, 0), slot=1), part("box", (0.22, 0.08, 0.24), (0, 1.7, -0.01), slot=2)]
    legs = []
    for leg_name, x in (("PernaEsquerda", -0.1), ("PernaDireita", 0.1)):
        legs.append({"name": leg_name, "position": r3((x, 0.85, 0)),
                     "components": [{"type": "MeshFilter", "parts": [part("box", (0.15, 0.8, 0.17), (0, -0.4, 0)),
                                                                     part("box", (0.15, 0.07, 0.26), (0, -0.82, 0.04))]},
                                    {"type": "MeshRenderer", "materials": [mat("Calca%d%d%d" % tuple(int(c * 9) for c in trousers), trousers)]}]})
    look = "%d%d%d" % tuple(int(c * 9) for c in shirt)
    return {"name": name, "position": r3(position),
            "components": [{"type": "Pedestrian", "route": [r3(p) for p in route], "speed": speed}],
            "children": [{"name": "Corpo", "components": [
                {"type": "MeshFilter", "parts": body},
                {"type": "MeshRenderer", "materials": [mat("Camisa" + look, shirt),
                                                       mat("Pele%d%d%d" % tuple(int(c * 9) for c in skin), skin),
                                                       mat("Cabelo%d%d%d" % tuple(int(c * 9) for c in hair), hair)]}]}] + legs}


def flat(w, d, centre):
    return part("plane", (w / 10.0, 1, d / 10.0), centre)


def slotted(p, slot):
    p = dict(p)
    if slot:
        p["slot"] = slot
    return p


def frange(a, b, step):
    out = []
    x = a
    while x <= b + 1e-6:
        out.append(round(x, 3))
        x += step
    return out


def streets_key(streets):
    return [round(v, 3) for v in streets]


def yaw_out(side):
    """The door's yaw: its forward axis points out of the building, to the street."""
    return {"south": 180, "north": 0, "west": -90, "east": 90}[side]


def dump(obj, depth=0):
    """JSON with one object per line below the top levels: compact, yet diffs stay readable."""
    pad = " " * depth
    if isinstance(obj, dict) and "children" in obj and depth < 8:
        head = {k: v for k, v in obj.items() if k != "children"}
        text = json.dumps(head, ensure_ascii=False, separators=(",", ":"))[:-1]
        kids = ",\n".join(pad + " " + dump(c, depth + 1) for c in obj["children"])
        return text + (',"children":[\n' + kids + "\n" + pad + "]}" if obj["children"] else ',"children":[]}')
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))


def main():
    check = "--check" in sys.argv
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout.json"), encoding="utf-8") as f:
        layout = json.load(f)
    city = City(layout)
    files = [(os.path.join(ASSETS, "templates", "city", "City.json"), (dump(city.build()) + "\n").encode("utf-8")),
             (os.path.join(ASSETS, "templates", "world", "Christmas.json"), (dump(city.christmas()) + "\n").encode("utf-8"))]
    files += list(city.pics.outputs())
    stale = []
    made = {os.path.normpath(path) for path, _ in files}
    picture_dir = os.path.join(ASSETS, PICTURES)
    for old in sorted(os.listdir(picture_dir)) if os.path.isdir(picture_dir) else []:
        path = os.path.normpath(os.path.join(picture_dir, old))
        if path not in made:
            stale.append(os.path.relpath(path, ROOT))
            if not check:
                os.remove(path)
    for path, data in files:
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            stale.append(os.path.relpath(path, ROOT))
            if not check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
    print("citygen: %d static colliders, %d doors, %d addresses, about %d triangles of scenery, %d pictures"
          % (len(city.solids), len(city.doors), layout["addresses"]["count"] + 1, city.count["triangles"], len(city.pics.files)))
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
