#!/usr/bin/env python3
"""Writes the garage and shop templates under assets/templates/garage/.

    python3 tools/make_garage.py            # writes the files
    python3 tools/make_garage.py --check    # fails if the committed files are out of date

The garage "Garage1" (the building with its roller gate, the gate's trigger and clean-up volumes and
the stand "Vehicle"), the garage list "GarageVehiclesPanel" with its row, the six shop stands
"ShopVehicle1" to "ShopVehicle6", the purchase panel "ShopVehiclePanel" and the delivery notice
"ShopVehicleDeliveredPanel". The output depends only on this file and on which vehicle templates
exist: a stock model whose template is missing (the cars, until they are built) is left out of the
stands and the garage's models, so the game never offers a vehicle it cannot show.

Sections: stock · ui helpers · garage list · purchase panel · notice · world helpers · garage · shop
stands · output
"""

import json
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "templates", "garage")
VEHICLES = os.path.join(ASSETS, "templates", "vehicles")

# ---- stock ------------------------------------------------------------------------------------------

# The default stock in order: name (the vehicle template), model; the model is the index into the
# garage's models. The pictures are rendered from the templates by tools/vehicle-pictures.
STOCK = [("MT1", 0), ("MT2", 1), ("MT3", 2), ("BCM1", 3), ("CR1", 4), ("CR2", 5), ("CR3", 6)]


def has_template(name):
    return os.path.exists(os.path.join(VEHICLES, name + ".json"))


def picture(name):
    return "pictures/vehicles/%s.png" % name


def pictures():
    return [picture(n) if has_template(n) else "" for n, _ in STOCK]


# ---- ui helpers -----------------------------------------------------------------------------------

INK = [0.24, 0.17, 0.08, 1]
TITLE_INK = [0.3, 0.22, 0.1, 1]
RIM = [0.52, 0.41, 0.22, 1]
INSET = [0.35, 0.26, 0.12, 0.4]  # the shadow along a bar's track
BEVEL = [1, 1, 1, 0.45]  # the light along the top of a bar's fill, as on the buttons
WHITE = [1, 1, 1, 1]


def rect(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(margin=0):
    return rect((0, 0), (1, 1), size=(-2 * margin, -2 * margin))


def image(color=WHITE, raycast=False):
    c = {"type": "Image", "color": list(color)}
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(value, size=14, align="MiddleCenter", bold=False, color=INK):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "alignment": align, "bold": bold,
            "wrap": True, "raycastTarget": False}


def node(name, *components, children=None, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    o["components"] = list(components)
    if children:
        o["children"] = children
    return o


def rims():
    return [node("RimTop", rect((0, 1), (1, 1), (0.5, 1), size=(0, 2)), image(RIM)),
            node("RimBottom", rect((0, 0), (1, 0), (0.5, 0), size=(0, 3)), image(RIM)),
            node("RimLeft", rect((0, 0), (0, 1), (0, 0.5), size=(2, 0)), image(RIM)),
            node("RimRight", rect((1, 0), (1, 1), (1, 0.5), size=(2, 0)), image(RIM))]


def button(name, layout, label, target, component, method, size=15):
    """A raised button like the shell's: the image takes the theme colour, rims and a bevel."""
    call = {"target": target, "component": component, "method": method}
    return node(name, layout, image(WHITE, raycast=True), {"type": "Button", "onClick": [call]},
                children=rims() + [node("Bevel", rect((0, 1), (1, 1), (0.5, 1), (0, -2), (-4, 3)),
                                        image([1, 1, 1, 0.45])),
                                   node("Text", stretch(), text(label, size, bold=True))])


def side_panel(name, components, children, active=None, height=318):
    """A panel docked on the right, leaving the vehicle in view on the left."""
    layout = rect((1, 0.5), (1, 0.5), (1, 0.5), (-10, 0), (232, height))
    return node(name, layout, image(WHITE, raycast=True), *components, children=rims() + children, active=active)


def canvas_root(name, component, children, order=15):
    return {"name": name, "components": [stretch(), {"type": "Canvas", "sortingOrder": order}, component],
            "children": children}


# ---- garage list ----------------------------------------------------------------------------------


def garage_list():
    content = node("Content", rect((0, 1), (1, 1), (0.5, 1), size=(0, 0)))
    viewport = node("Viewport", stretch(3), children=[content])
    scroll = node("Scroll", stretch(4), image(WHITE, raycast=True),
                  {"type": "ScrollView", "content": "Panel/Panel/Scroll/Viewport/Content",
                   "viewport": "Panel/Panel/Scroll/Viewport", "spacing": 4,
                   "padding": 3},
                  children=[viewport])
    inner = node("Panel", rect((0, 0), (1, 1), (0.5, 0.5), (0, -2), (-16, -110)), image(), children=[scroll])
    panel = side_panel("Panel", [], [
        node("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-16, 24)), text("Garagem", 19, bold=True,
                                                                               color=TITLE_INK)),
        node("Hint", rect((0, 1), (1, 1), (0.5, 1), (0, -32), (-20, 28)),
             text("Toque num veículo para vê-lo na vaga; toque de novo para sair com ele.", 10)),
        inner,
        button("Exit", rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 10), (130, 30)), "Fechar", ".", "GarageVehiclesPanel",
               "Exit"),
    ], height=330)
    return canvas_root("GarageVehiclesPanel", {"type": "GarageVehiclesPanel", "content": "Panel/Panel/Scroll/Viewport/Content",
                                               "item": "GarageVehiclesPanelItem", "vehiclesImages": pictures()},
                       [panel])


def garage_row():
    call = {"target": ".", "component": "GarageVehiclesPanelItem", "method": "Function"}
    return {"name": "GarageVehiclesPanelItem",
            "components": [rect((0, 1), (1, 1), (0.5, 1), size=(0, 58)), image([1, 1, 1, 0], raycast=True),
                           {"type": "Button", "onClick": [call], "pressedColor": [0.9, 0.9, 0.9, 1]},
                           {"type": "GarageVehiclesPanelItem"}],
            "children": [node("Frame", rect((0, 0.5), (0, 0.5), (0, 0.5), (4, 0), (92, 52)), image(RIM)),
                         node("Picture", rect((0, 0.5), (0, 0.5), (0, 0.5), (6, 0), (88, 49.5)), image()),
                         node("Text", rect((0, 0), (1, 1), (0, 0.5), (102, 0), (-106, 0)),
                              text("", 16, "MiddleLeft", bold=True))]}


# ---- purchase panel -------------------------------------------------------------------------------


def amount_row(name, y, label, label_path_image=False, value_image=False, big=False):
    """Label on the left half ("Panel/Text"), value on the right ("Panel (1)/Text (1)")."""
    size = 15 if big else 13
    left = [node("Text", stretch(4), text(label, size - 1, "MiddleLeft", bold=True))]
    right = [node("Text (1)", stretch(4), text("", size + 1, "MiddleRight", bold=True))]
    if label_path_image:
        left.insert(0, node("Image", stretch(), image()))
    if value_image:
        right.insert(0, node("Image (1)", stretch(), image()))
    return node(name, rect((0, 1), (1, 1), (0.5, 1), (0, y), (0, 28 if big else 24)), children=[
        node("Panel", rect((0, 0), (0.6, 1), (0, 0.5), size=(-2, 0)), children=left),
        node("Panel (1)", rect((0.6, 0), (1, 1), (1, 0.5), size=(-2, 0)), children=right)])


def buy_page():
    rows = node("Panel", stretch(6), children=[
        amount_row("Product", -4, "Veículo"),
        amount_row("Value", -30, "Preço"),
        amount_row("Taxes", -56, "Impostos"),
        amount_row("Total", -84, "Total", True, True, big=True)])
    return side_panel("Buy", [{"type": "ShopVehicleBuyPanel"}], [
        node("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-16, 24)),
             text("Comprar veículo", 18, bold=True, color=TITLE_INK)),
        node("Panel", rect((0, 1), (1, 1), (0.5, 1), (0, -38), (-16, 126)), image(), children=[rows]),
        node("Money", rect((0, 1), (1, 1), (0.5, 1), (0, -172), (-16, 24)), text("Saldo: $0", 15, bold=True)),
        node("Note", rect((0, 1), (1, 1), (0.5, 1), (0, -198), (-20, 40)),
             text("O veículo comprado fica aqui para você sair com ele, ou vai para a sua garagem.", 10)),
        button("Cancel", rect((0, 0), (0, 0), (0, 0), (10, 10), (100, 32)), "Cancelar", "Buy", "ShopVehicleBuyPanel",
               "Exit"),
        button("Buy", rect((1, 0), (1, 0), (1, 0), (-10, 10), (100, 32)), "Comprar", "Buy", "ShopVehicleBuyPanel",
               "Buy"),
    ], active=False)


def transaction_page():
    slider = node("Slider", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, -20), (190, 18)),
                  {"type": "Slider", "interactable": False, "value": 0},
                  children=[node("Border", stretch(-2), image(RIM)),
                            node("Background", stretch(), image(), children=[
                                node("Inset", rect((0, 1), (1, 1), (0.5, 1), size=(0, 2)), image(INSET))]),
                            node("Fill Area", stretch(), children=[
                                node("Fill", rect((0, 0), (0, 1), size=(0, 0)), image(), children=[
                                    node("Bevel", rect((0, 1), (1, 1), (0.5, 1), size=(0, 2)), image(BEVEL)),
                                    node("Edge", rect((1, 0), (1, 1), (1, 0.5), size=(2, 0)), image(RIM))])])])
    return side_panel("Transaction", [{"type": "ShopVehicleTransactionPanel"}], [
        node("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-16, 24)),
             text("Pagamento", 18, bold=True, color=TITLE_INK)),
        node("Info", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 70), (200, 30)),
             text("Debitando do seu saldo...", 12)),
        node("Value", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 24), (200, 44)), text("-$0", 28, bold=True,
                                                                                         color=[0.55, 0.1, 0.06, 1])),
        slider,
    ], active=False)


def purchased_page():
    return side_panel("Purchased", [{"type": "ShopVehiclePurchesedPanel", "vehiclesImages": pictures()}], [
        node("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -8), (-16, 24)), text("Comprado!", 19, bold=True,
                                                                                 color=TITLE_INK)),
        node("Panel", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -36), (212, 122)), image(), children=[
            node("Frame", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), size=(204, 115)), image(RIM)),
            node("Image", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), size=(200, 112.5)), image())]),
        node("Text", rect((0, 1), (1, 1), (0.5, 1), (0, -164), (-20, 60)),
             text("Parabéns! Suba no seu veículo aqui mesmo, ou vá embora: ele espera por você na garagem.", 11)),
        button("Share", rect((0, 0), (0, 0), (0, 0), (10, 10), (104, 32)), "Compartilhar", "Purchased",
               "ShopVehiclePurchesedPanel", "Share", size=12),
        button("Exit", rect((1, 0), (1, 0), (1, 0), (-10, 10), (96, 32)), "Sair", "Purchased",
               "ShopVehiclePurchesedPanel", "Exit"),
    ], active=False)


def purchase_panel():
    return canvas_root("ShopVehiclePanel", {"type": "ShopVehiclePanel"},
                       [buy_page(), transaction_page(), purchased_page()])


# ---- notice ---------------------------------------------------------------------------------------


def delivered_notice():
    return canvas_root("ShopVehicleDeliveredPanel", {"type": "ShopVehicleDeliveredPanel"}, [
        node("Border", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -16), (324, 48)), image(RIM)),
        node("Panel", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -18), (320, 44)), image()),
        node("Text", rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -18), (310, 44)),
             text("Veículo entregue na sua garagem!", 16, bold=True)),
    ], order=16)


# ---- world helpers --------------------------------------------------------------------------------


def r3(v):
    return [round(float(x), 4) + 0.0 for x in v]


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


def box(x0, x1, y0, y1, z0, z1, slot=0):
    return part("box", (x1 - x0, y1 - y0, z1 - z0), ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), slot=slot)


def visual(name, parts, materials, position=(0, 0, 0), static=False, active=None):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if any(position):
        o["position"] = r3(position)
    if static:
        o["static"] = True
    o["components"] = [{"type": "MeshFilter", "parts": parts}, {"type": "MeshRenderer", "materials": materials}]
    return o


def solid(name, x0, x1, y0, y1, z0, z1):
    return {"name": name, "position": r3(((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)),
            "components": [{"type": "BoxCollider", "size": r3((x1 - x0, y1 - y0, z1 - z0))}]}


def sign(name, words, width, height, position, yaw, ink, paper, pixels=(512, 128), lit=True):
    """Lettering on a flat board facing along the object's -Z turned by `yaw` (a plane stood up).
    A lit sign shines by itself (unlit), so it reads at night too."""
    return {"name": name, "position": r3(position),
            "components": [{"type": "MeshFilter", "parts": [part("plane", (width / 10.0, 1, height / 10.0), (0, 0, 0),
                                                                 (-90, yaw, 0))]},
                           {"type": "MeshRenderer", "materials": [mat(name, (1, 1, 1, 1), unlit=lit)]},
                           {"type": "SignText", "text": words, "pixelWidth": pixels[0], "pixelHeight": pixels[1],
                            "textColor": list(ink), "backColor": list(paper)}]}


# ---- garage ---------------------------------------------------------------------------------------

# The garage in its own frame: the entrance faces -Z (the world loader turns it by 180 degrees, so
# that it faces the yard and the player's start), the stand in the middle of the room.
W, D, H = 3.2, 3.4, 3.4        # half width and half depth of the room, wall height
T = 0.2                        # wall thickness
# Half width and height of the entrance; tall enough for a walking capsule that lifts itself by its
# step height under the rolled-up gate.
GATE_W, GATE_H = 2.1, 2.8
FASCIA = 5.6                   # the front wall rises to here, hiding the rolled-up gate
FRONT = -D - T / 2             # the gate's plane
SLATS = 11

M_WALL = mat("GaragemParede", (0.93, 0.89, 0.80))
# The room is lit by its own lamps: its inner faces shine by themselves, so it reads as lit in any
# light, and most of all at night.
M_INNER = mat("GaragemParedeInterna", (0.90, 0.88, 0.82), unlit=True)
M_INNER_BACK = mat("GaragemFundo", (0.95, 0.93, 0.87), unlit=True)
M_CEILING = mat("GaragemForro", (0.80, 0.80, 0.78), unlit=True)
M_FLOOR = mat("GaragemPiso", (0.56, 0.57, 0.58), unlit=True)
M_ROOF = mat("GaragemLaje", (0.50, 0.48, 0.46))
M_TRIM = mat("GaragemFaixa", (0.36, 0.40, 0.46))
M_LINE = mat("GaragemVaga", (0.96, 0.78, 0.12))
M_STOP = mat("GaragemBatente", (0.22, 0.22, 0.24))
M_LAMP = mat("GaragemLuminaria", (1.0, 0.98, 0.9), unlit=True)
M_GLOW = mat("GaragemLuz", (1.0, 0.93, 0.72, 0.35), "pictures/city/Halo.png", unlit=True, transparent=True)
M_SHUTTER = mat("GaragemPortao", (0.70, 0.73, 0.77))
M_SHUTTER_LINE = mat("GaragemPortaoFrisos", (0.52, 0.55, 0.60))
M_RAIL = mat("GaragemTrilho", (0.30, 0.31, 0.33))
M_WOOD = mat("GaragemBancada", (0.50, 0.34, 0.20))
M_TOOLS = mat("GaragemPainel", (0.25, 0.42, 0.30))
M_TYRE = mat("GaragemPneu", (0.08, 0.08, 0.09))
M_DRUM = mat("GaragemTambor", (0.75, 0.16, 0.12))

# The workbench along the left wall (seen from the entrance) and the tyres and drum in the far
# right corner: clear of the spot and its reach.
BENCH = (W - 0.65, W, 0, 0.9, 0.9, 2.9)


def garage_building():
    walls = [
        box(-W - T, W + T, 0, H, D, D + T),                        # back
        box(-W - T, -W, 0, H, -D - T, D + T),                      # sides
        box(W, W + T, 0, H, -D - T, D + T),
        box(-W - T, -GATE_W - 0.12, 0, FASCIA, FRONT - T / 2 - 0.06, FRONT - 0.04),  # front, outer skin
        box(GATE_W + 0.12, W + T, 0, FASCIA, FRONT - T / 2 - 0.06, FRONT - 0.04),
        box(-GATE_W - 0.12, GATE_W + 0.12, GATE_H, FASCIA, FRONT - T / 2 - 0.06, FRONT - 0.04),
        box(-W - T, W + T, GATE_H, FASCIA, FRONT + 0.04, FRONT + T / 2),             # inner skin above the gate
        box(-W - T, -GATE_W - 0.12, 0, H, FRONT + 0.04, FRONT + T / 2),
        box(GATE_W + 0.12, W + T, 0, H, FRONT + 0.04, FRONT + T / 2),
        box(-W - T - 0.05, W + T + 0.05, H, H + 0.25, -D + 0.05, D + T + 0.05, slot=3),  # roof slab
        box(-W - T - 0.08, W + T + 0.08, FASCIA, FASCIA + 0.18, FRONT - 0.2, FRONT + T / 2 + 0.05, slot=3),
        # A dark band along the base, the gate's rails either side of the opening and a ledge
        # under the sign.
        box(-W - T - 0.02, W + T + 0.02, 0, 0.4, D + T, D + T + 0.02, slot=4),
        box(-W - T - 0.02, -W - T, 0, 0.4, FRONT - T / 2 - 0.08, D + T + 0.02, slot=4),
        box(W + T, W + T + 0.02, 0, 0.4, FRONT - T / 2 - 0.08, D + T + 0.02, slot=4),
        box(-W - T - 0.02, -GATE_W - 0.12, 0, 0.4, FRONT - T / 2 - 0.08, FRONT - T / 2 - 0.06, slot=4),
        box(GATE_W + 0.12, W + T + 0.02, 0, 0.4, FRONT - T / 2 - 0.08, FRONT - T / 2 - 0.06, slot=4),
        box(-GATE_W - 0.12, -GATE_W, 0, GATE_H, FRONT - 0.07, FRONT + 0.06, slot=7),
        box(GATE_W, GATE_W + 0.12, 0, GATE_H, FRONT - 0.07, FRONT + 0.06, slot=7),
        box(-GATE_W - 0.3, GATE_W + 0.3, GATE_H + 0.02, GATE_H + 0.14, FRONT - T / 2 - 0.3, FRONT - T / 2, slot=3),
    ]
    # Inside: floor, the marked spot with a wheel stop, the workbench, tyres and a drum.
    inside = [box(-W, W, 0, 0.02, -D - T / 2, D, slot=2)]
    sx, sz, z0 = 1.4, 2.5, 0.3
    line = 0.08
    inside += [box(-sx, -sx + line, 0.02, 0.03, z0 - sz, z0 + sz, slot=5),
               box(sx - line, sx, 0.02, 0.03, z0 - sz, z0 + sz, slot=5),
               box(-sx, sx, 0.02, 0.03, z0 + sz - line, z0 + sz, slot=5),
               box(-0.5, 0.5, 0.02, 0.14, z0 + sz - 0.45, z0 + sz - 0.3, slot=6)]
    for k in range(4):
        # Short stripes across the open end of the spot.
        x = -sx + 0.45 + k * 0.75
        inside.append(part("box", (0.08, 0.01, 0.5), (x, 0.025, z0 - sz + 0.25), (0, 35, 0), slot=5))
    bx0, bx1, by0, by1, bz0, bz1 = BENCH
    inside += [box(bx0, bx1, by1 - 0.06, by1, bz0, bz1, slot=8),
               box(bx0 + 0.05, bx0 + 0.12, by0, by1 - 0.06, bz0 + 0.05, bz0 + 0.12, slot=8),
               box(bx0 + 0.05, bx0 + 0.12, by0, by1 - 0.06, bz1 - 0.12, bz1 - 0.05, slot=8),
               box(bx0 + 0.1, bx1, 0.25, 0.3, bz0 + 0.1, bz1 - 0.1, slot=8),
               box(W - 0.03, W - 0.01, 1.25, 2.2, bz0 + 0.1, bz1 - 0.1, slot=9)]
    for k in range(3):
        inside.append(part("cylinder", (0.62, 0.2, 0.62), (-W + 0.45, 0.1 + k * 0.21, D - 0.45), slot=10))
    inside.append(part("cylinder", (0.56, 0.88, 0.56), (-W + 1.2, 0.44, D - 0.4), slot=11))
    materials = [M_WALL, M_INNER, M_FLOOR, M_ROOF, M_TRIM, M_LINE, M_STOP, M_RAIL, M_WOOD, M_TOOLS, M_TYRE, M_DRUM]
    room = [box(-W, -W + 0.01, 0.02, H, -D, D),
            box(W - 0.01, W, 0.02, H, -D, D),
            box(-W, W, GATE_H, H, FRONT + T / 2, FRONT + T / 2 + 0.01),
            box(-W, -GATE_W - 0.12, 0.02, GATE_H, FRONT + T / 2, FRONT + T / 2 + 0.01),
            box(GATE_W + 0.12, W, 0.02, GATE_H, FRONT + T / 2, FRONT + T / 2 + 0.01)]
    back = [box(-W + 0.01, W - 0.01, 0.02, H, D - 0.02, D - 0.01)]
    ceiling = [box(-W, W, H - 0.02, H - 0.01, -D, D)]
    lamps = [box(-0.6, 0.6, H - 0.08, H - 0.02, zz - 0.1, zz + 0.1) for zz in (-1.7, 0.3, 2.3)]
    lamps.append(box(-0.35, 0.35, GATE_H + 0.3, GATE_H + 0.38, FRONT - T / 2 - 0.4, FRONT - T / 2))
    glow = [part("plane", (0.34, 1, 0.34), (0, 0.035, zz)) for zz in (-1.7, 0.3, 2.3)]
    colliders = [solid("ParedeFundo", -W - T, W + T, 0, H, D, D + T),
                 solid("ParedeEsquerda", -W - T, -W, 0, H, -D - T, D + T),
                 solid("ParedeDireita", W, W + T, 0, H, -D - T, D + T),
                 solid("FrenteEsquerda", -W - T, -GATE_W, 0, FASCIA, FRONT - T / 2, FRONT + T / 2),
                 solid("FrenteDireita", GATE_W, W + T, 0, FASCIA, FRONT - T / 2, FRONT + T / 2),
                 solid("FrenteAlto", -GATE_W, GATE_W, GATE_H, FASCIA, FRONT - T / 2, FRONT + T / 2),
                 solid("Laje", -W - T, W + T, H, H + 0.25, -D - T, D + T),
                 solid("Bancada", bx0, bx1, by0, by1, bz0, bz1),
                 solid("Pneus", -W, -W + 1.55, 0, 0.9, D - 0.8, D)]
    garagem = sign("Letreiro", "Garagem", 4.6, 1.1, (0, (GATE_H + FASCIA) / 2 + 0.15, FRONT - T / 2 - 0.08), 0,
                   (1, 0.96, 0.86, 1), (0.16, 0.27, 0.45, 1))
    return [visual("Predio", walls + inside, materials, static=True),
            visual("Sala", room, [M_INNER], static=True),
            visual("SalaFundo", back, [M_INNER_BACK], static=True),
            visual("Forro", ceiling, [M_CEILING], static=True),
            visual("Luminarias", lamps, [M_LAMP], static=True),
            visual("Luz", glow, [M_GLOW], static=True),
            {"name": "Paredes", "children": colliders},
            garagem]


def shutter(name, y):
    """The roller gate's leaf: slats across it, a bottom bar and a handle; its collider blocks the way."""
    h = GATE_H
    parts = [part("box", (2 * GATE_W, h, 0.05), (0, 0, 0))]
    for k in range(1, SLATS):
        parts.append(part("box", (2 * GATE_W - 0.04, 0.025, 0.065), (0, -h / 2 + k * h / SLATS, 0), slot=1))
    parts.append(part("box", (2 * GATE_W, 0.09, 0.08), (0, -h / 2 + 0.045, 0), slot=1))
    parts.append(part("box", (0.3, 0.05, 0.1), (0, -h / 2 + 0.3, -0.04), slot=1))
    return {"name": name, "position": r3((0, y, FRONT)),
            "components": [{"type": "BoxCollider", "size": r3((2 * GATE_W, h, 0.08))},
                           {"type": "MeshFilter", "parts": parts},
                           {"type": "MeshRenderer", "materials": [M_SHUTTER, M_SHUTTER_LINE]}]}


def garage_models():
    return [n if has_template(n) else None for n, _ in STOCK]


def garage():
    closed_y = GATE_H / 2
    open_y = closed_y + GATE_H - 0.12     # the bottom bar stays in sight under the lintel
    gate = {"name": "Gate", "children": [
        shutter("GateCollider", closed_y),
        {"name": "OpenTarget", "position": r3((0, open_y, FRONT))},
        {"name": "CloseTarget", "position": r3((0, closed_y, FRONT))},
        {"name": "GarageGateTrigger", "position": r3((0, 1.2, FRONT - 0.4)),
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2 * W + 0.2, 2.4, 5.0]},
                        {"type": "GarageGateTrigger"}]},
        {"name": "CleanArea", "position": r3((0, 1.0, 0.2)),
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": r3((2 * W - 0.4, 2.0, 2 * D - 0.6))},
                        {"type": "GarageGateCleanArea"}]},
    ]}
    stand = {"name": "Vehicle", "active": False, "position": [0, 0, 0.3],
             "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [3.8, 2, 6]},
                            {"type": "GarageVehicle", "motorbikeModels": garage_models(),
                             "vehiclesPanel": "GarageVehiclesPanel"}],
             "children": [{"name": "BoxCollider",
                           "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2.8, 2, 5]}]}]}
    return {"name": "Garage1", "children": garage_building() + [gate, stand]}


# ---- shop stands ----------------------------------------------------------------------------------

M_PLINTH = mat("LojaTablado", (0.80, 0.80, 0.82))
M_PLINTH_EDGE = mat("LojaTabladoBorda", (0.78, 0.14, 0.12))
M_POST = mat("LojaEtiquetaPoste", (0.3, 0.3, 0.32))

# Stock index, vehicle template, plinth half width and half length, trigger and stand-in size.
STANDS = [
    ("ShopVehicle1", 0), ("ShopVehicle2", 1), ("ShopVehicle3", 2), ("ShopVehicle4", 3),
    ("ShopVehicle5", 4), ("ShopVehicle6", 5),
]


def shop_stand(name, index):
    model = STOCK[index][0]
    car = index >= 4
    hw, hl = (1.2, 2.5) if car else (0.55, 1.2)
    tag_x, tag_z = (-(hw + 0.45), hl - 0.4) if car else (hw + 0.42, 0.6)
    plinth = visual("Tablado", [part("box", (2 * hw, 0.1, 2 * hl), (0, -0.05, 0)),
                                part("box", (2 * hw + 0.04, 0.04, 2 * hl + 0.04), (0, -0.08, 0), slot=1)],
                    [M_PLINTH, M_PLINTH_EDGE])
    tag = {"name": "Etiqueta", "position": r3((tag_x, 0, tag_z)),
           "children": [visual("Poste", [part("box", (0.04, 0.9, 0.04), (0, 0.35, 0.02))], [M_POST]),
                        dict(sign("Preco", "", 0.56, 0.36, (0, 1.0, 0), 180, (0.12, 0.1, 0.08, 1), (1, 0.97, 0.82, 1),
                                  (256, 164)), name="Preco")]}
    tag["children"][1]["components"].append({"type": "PriceTag"})
    trigger = (2 * hw + 0.8, 2.0, 2 * hl + 0.6) if car else (1.8, 2.0, 2 * hl + 0.8)
    # The stand-in body is the vehicle's own size (the largest of its models), which leaves room
    # to ride out between the rows of stands.
    body = (1.8, 1.3, 4.5) if car else (0.9, 1.4, 2.2)
    return {"name": name,
            "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": r3(trigger)},
                           {"type": "ShopVehicle", "motorbikeModel": model, "shopVehiclePanel": "ShopVehiclePanel",
                            "currentMotorbikeIndex": index, "shopVehicleDeliveredPanel": "ShopVehicleDeliveredPanel"}],
            "children": [{"name": "Collider", "components": [{"type": "BoxCollider", "center": [0, 0.7, 0],
                                                              "size": r3(body)}]},
                         plinth, tag]}


# ---- output ---------------------------------------------------------------------------------------


def dump(obj):
    return json.dumps(obj, ensure_ascii=False, indent=1) + "\n"


def outputs():
    files = {
        "Garage1": garage(),
        "GarageVehiclesPanel": garage_list(),
        "GarageVehiclesPanelItem": garage_row(),
        "ShopVehiclePanel": purchase_panel(),
        "ShopVehicleDeliveredPanel": delivered_notice(),
    }
    for name, index in STANDS:
        if has_template(STOCK[index][0]):
            files[name] = shop_stand(name, index)
    return {os.path.join(OUT, n + ".json"): dump(o).encode("utf-8") for n, o in files.items()}


def main():
    check = "--check" in sys.argv
    files = outputs()
    stale = []
    for old in sorted(os.listdir(OUT)) if os.path.isdir(OUT) else []:
        path = os.path.join(OUT, old)
        if path not in files:
            stale.append(os.path.relpath(path, ROOT))
            if not check:
                os.remove(path)
    for path, data in sorted(files.items()):
        have = open(path, "rb").read() if os.path.exists(path) else None
        if have != data:
            stale.append(os.path.relpath(path, ROOT))
            if not check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
    missing = [n for n, _ in STOCK if not has_template(n)]
    print("make_garage: %d templates%s" % (len(files), (", no template yet for " + ", ".join(missing)) if missing else ""))
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
