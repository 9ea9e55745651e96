#!/usr/bin/env python3
"""Writes the delivery templates under assets/templates/delivery/.

    python3 tools/make_delivery_panel.py            # writes the files
    python3 tools/make_delivery_panel.py --check    # fails if the committed files are out of date

DeliveryPanel      the panel below "SystemManager" while a delivery vehicle is ridden, with its
                   three views: the address card "DeliveryAdress" (top left, over the game), the
                   statement "DeliveryFinish" (the whole screen) and the restart countdown
                   "DeliveryRestart" (a card in the middle).
DeliveryItem       a job row of the statement (`item`): address on the left, pay or "Falha".
DeliveryItemTotal  the total row (`item2`): "Ganhos" and the sum.
DeliveryMarker     the marker over the current address in the world.

The layout follows the shell's panels (reference size 640 x 360, the same brown text, rims and
buttons). Images that the code colours with the theme colours are white here. The files are
plain JSON and may be edited by hand; run this again to start over from the generator.
"""
import json
import os
import sys

TEXT = [0.24, 0.17, 0.08, 1]
TITLE = [0.3, 0.22, 0.1, 1]
SOFT = [0.36, 0.27, 0.14, 1]
BORDER = [0.52, 0.41, 0.22, 1]
WHITE = [1, 1, 1, 1]
ACCENT = [0.86, 0.3, 0.08, 1]   # the delivery red-orange of the bikes' boxes and the marker
PILL = [0.12, 0.09, 0.06, 0.86]
STRIPE = [0.86, 0.3, 0.08, 0.85]
INSET = [0.35, 0.26, 0.12, 0.4]  # the shadow along a bar's track


def rect(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), size=(-2 * inset, -2 * inset))


def image(color=WHITE, raycast=False):
    c = {"type": "Image", "color": list(color)}
    if not raycast:
        c["raycastTarget"] = False
    return c


def rounded(corner):
    return {"type": "TouchShape", "shape": "rounded", "corner": corner}


def text(value, size, color=TEXT, align="MiddleCenter", bold=False, wrap=True):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "alignment": align, "bold": bold,
            "wrap": wrap, "raycastTarget": False}


def node(name, components, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def slider(name, r, border=True, line=2):
    """A bar whose fill and background keep the theme's colours (set by the code) and still read
    apart: a rim round it, a shadow under the track's top edge, and a dark edge where the fill ends.
    `line` is the width of the rim and of the edge, in reference units."""
    children = []
    if border:
        children.append(node("Border", [rect((0, 0), (1, 1), size=(2 * line, 2 * line)), image(BORDER)]))
    children.append(node("Background", [stretch(), image()], [
        node("Inset", [rect((0, 1), (1, 1), (0.5, 1), size=(0, line)), image(INSET)])]))
    # The fill takes the theme's darker tone, close to the card's own: a stripe along its middle
    # makes the progress read at a glance.
    children.append(node("Fill Area", [stretch()], [
        node("Fill", [rect((0, 0), (0, 1)), image()], [
            node("Stripe", [rect((0, 0.3), (1, 0.7)), image(STRIPE)]),
            node("Edge", [rect((1, 0), (1, 1), (1, 0.5), size=(line, 0)), image(BORDER)])])]))
    return node(name, [r, {"type": "Slider", "interactable": False, "value": 1}], children)


def button(name, r, label, component, method):
    rims = [node("RimTop", [rect((0, 1), (1, 1), (0.5, 1), size=(0, 2)), image(BORDER)]),
            node("RimBottom", [rect((0, 0), (1, 0), (0.5, 0), size=(0, 3)), image(BORDER)]),
            node("RimLeft", [rect((0, 0), (0, 1), (0, 0.5), size=(2, 0)), image(BORDER)]),
            node("RimRight", [rect((1, 0), (1, 1), (1, 0.5), size=(2, 0)), image(BORDER)]),
            node("Bevel", [rect((0, 1), (1, 1), (0.5, 1), (0, -2), (-4, 3)), image([1, 1, 1, 0.45])])]
    return node(name, [r, image(raycast=True),
                       {"type": "Button", "onClick": [{"target": "DeliveryFinish", "component": component,
                                                       "method": method}]}],
                rims + [node("Text", [stretch(), text(label, 16, bold=True)])])


# ---- the address card -------------------------------------------------------------------------

CARD_W, CARD_H = 300, 100


def adress_card():
    header = node("Panel", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 22)), image(), rounded(0.35)], [
        node("Title", [rect((0, 0), (0, 1), (0, 0.5), (8, 0), (70, 0)), text("ENTREGAS", 10, TITLE, "MiddleLeft", True)]),
        node("Panel", [rect((0, 0), (0, 1), (0, 0.5), (76, 0), (60, 0))], [
            node("Text", [stretch(), text("(0/0)", 13, TEXT, "MiddleLeft", True, False)])]),
        node("Panel (1)", [rect((1, 0), (1, 1), (1, 0.5), (-8, 0), (110, 0))], [
            node("Text (1)", [stretch(), text("00''00''00", 13, TEXT, "MiddleRight", True, False)])]),
    ])
    top = node("Panel", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 33))], [
        header,
        slider("Slider", rect((0, 0), (1, 0), (0.5, 0), (0, 1), (-4, 7)), line=1),
    ])
    guide = node("Guide", [rect((0, 0), (0, 1), (0, 0), (0, 0), (54, -36))], [
        node("Dial", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -2), (38, 38)), image(WHITE),
                      {"type": "TouchShape", "shape": "circle"}], [
            node("Ring", [stretch(), image(BORDER), {"type": "TouchShape", "shape": "ring", "thickness": 0.12}]),
            node("Arrow", [stretch(), text("↑", 20, ACCENT, "MiddleCenter", True, False)]),
            node("Needle", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 15), (8, 8)), image(ACCENT),
                            {"type": "TouchShape", "shape": "circle"}]),
        ]),
        node("Distance", [rect((0, 0), (1, 0), (0.5, 0), (0, 0), (8, 16)), text("", 11, TEXT, "MiddleCenter", True, False)]),
    ])
    address = node("Panel (1)", [rect((0, 0), (1, 1), (0.5, 0.5), (29, -18), (-58, -36)), image([1, 1, 1, 0.4]),
                                 rounded(0.2)], [
        node("Text", [stretch(5), text("", 12, TEXT, "UpperLeft", True)]),
    ])
    prompt = node("Prompt", [rect((0, 0), (0, 0), (0, 1), (0, -6), (130, 24)), image(PILL), rounded(0.5)], [
        node("Text", [stretch(), text("Shift: entregar", 12, WHITE, "MiddleCenter", True, False)]),
    ], active=False)
    return node("DeliveryAdress", [
        rect((0, 1), (0, 1), (0, 1), (10, -10), (CARD_W, CARD_H)), image(), rounded(0.12),
        {"type": "DeliveryAdressPanel", "marker": "DeliveryMarker"},
    ], [node("Panel", [stretch(6)], [top, guide, address]), prompt], active=False)


# ---- the statement ----------------------------------------------------------------------------

def statement():
    rows = node("Scroll", [rect((0, 0), (1, 1), (0.5, 0.5), (-10, -10), (-36, -40)), image(raycast=True),
                           {"type": "ScrollView", "content": "DeliveryFinish/Panel/Panel/Scroll/Content",
                            "verticalScrollbar": "DeliveryFinish/Panel/Panel/Scrollbar", "spacing": 3,
                            "padding": 4}], [
        node("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))]),
    ])
    bar = node("Scrollbar", [rect((1, 0), (1, 1), (1, 0.5), (-8, -10), (12, -40)), image([0.8, 0.72, 0.55, 1], True),
                             {"type": "Scrollbar", "vertical": True, "value": 0, "size": 1}], [
        node("Sliding Area", [stretch()], [
            node("Handle", [rect((0, 0), (1, 1)), image(raycast=True)])]),
    ])
    # Over the rows' own columns: the list spans the card less the scrollbar.
    columns = node("Columns", [rect((0, 1), (1, 1), (0.5, 1), (-10, -6), (-36, 18))], [
        node("What", [rect((0, 0), (0.7, 1), (0, 0.5), (7, 0), (0, 0)), text("Endereço", 11, SOFT, "MiddleLeft", True)]),
        node("Amount", [rect((0.7, 0), (1, 1), (1, 0.5), (-11, 0), (0, 0)), text("Valor", 11, SOFT, "MiddleRight", True)]),
    ])
    card = node("Panel", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 14), (480, 200)), image()],
                [columns, rows, bar])
    finish = {"type": "DeliveryFinishPanel", "content": "DeliveryFinish/Panel/Panel/Scroll/Content",
              "item": "DeliveryItem", "item2": "DeliveryItemTotal",
              "scrollbar": "DeliveryFinish/Panel/Panel/Scrollbar"}
    return node("DeliveryFinish", [stretch(), finish], [
        node("Panel", [stretch(), image(raycast=True)], [
            node("Text", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -10), (600, 36)),
                          text("Tarefa concluída!", 24, TITLE, bold=True)]),
            node("Subtitle", [rect((0.5, 1), (0.5, 1), (0.5, 1), (0, -42), (600, 18)),
                              text("Resumo das entregas", 12, SOFT)]),
            node("Border", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 14), (484, 204)), image(BORDER)]),
            card,
            node("Hint", [rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 80), (600, 16)), text("", 11, SOFT)], active=False),
            button("Stop", rect((0.5, 0), (0.5, 0), (0.5, 0), (-110, 38), (180, 34)), "Parar",
                   "DeliveryFinishPanel", "Cancel"),
            button("Continue", rect((0.5, 0), (0.5, 0), (0.5, 0), (110, 38), (180, 34)), "Continuar",
                   "DeliveryFinishPanel", "Continue"),
        ]),
    ], active=False)


def row(name, height, what_size, amount_size, bold_what):
    return node(name, [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, height))], [
        node("Panel", [rect((0, 0), (0.72, 1), (0, 0.5), (0, 0), (-2, 0))], [
            node("Panel", [stretch(), image()]),
            node("Text", [rect((0, 0), (1, 1), size=(-14, -2)), text("", what_size, TEXT, "MiddleLeft", bold_what)]),
        ]),
        node("Panel (1)", [rect((0.72, 0), (1, 1), (1, 0.5), (0, 0), (-2, 0))], [
            node("Panel (1)", [stretch(), image()]),
            node("Text (1)", [rect((0, 0), (1, 1), size=(-14, -2)), text("", amount_size, TEXT, "MiddleRight", True)]),
        ]),
    ])


# ---- the restart countdown ----------------------------------------------------------------------

def restart():
    return node("DeliveryRestart", [stretch(), {"type": "DeliveryRestartPanel"}], [
        node("Panel", [rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 40), (320, 86)), image(), rounded(0.15)], [
            node("Text", [rect((0, 1), (1, 1), (0.5, 1), (0, -10), (-20, 24)),
                          text("Preparando novas entregas...", 16, TITLE, bold=True)]),
            node("Subtitle", [rect((0, 1), (1, 1), (0.5, 1), (0, -34), (-20, 16)),
                              text("Voltando para a base", 11, SOFT)]),
            slider("Slider", rect((0, 0), (1, 0), (0.5, 0), (0, 14), (-40, 12))),
        ]),
    ], active=False)


def panel():
    return node("DeliveryPanel", [
        stretch(), {"type": "Canvas", "sortingOrder": 5},
        {"type": "DeliveryPanel", "deliveryAdressPanel": "DeliveryAdress", "deliveryFinishPanel": "DeliveryFinish",
         "deliveryRestartPanel": "DeliveryRestart"},
    ], [adress_card(), statement(), restart()])


# ---- the marker ----------------------------------------------------------------------------------

def unlit(name, color, transparent=False):
    m = {"name": name, "color": list(color), "unlit": True}
    if transparent:
        m["transparent"] = True
    return m


def marker():
    def shape(name, parts, material, pos=(0, 0, 0)):
        return {"name": name, "position": list(pos),
                "components": [{"type": "MeshFilter", "parts": parts},
                               {"type": "MeshRenderer", "materials": [material]}]}
    beam = shape("Beam", [{"shape": "cylinder", "size": [0.9, 30, 0.9], "position": [0, 30, 0]}],
                 unlit("MarcadorFeixe", [1, 0.5, 0.12, 0.42], True))
    ring = shape("Ring", [{"shape": "cylinder", "size": [3.2, 0.02, 3.2]}],
                 unlit("MarcadorChao", [1, 0.5, 0.1, 0.55], True), (0, 0.2, 0))
    pin = shape("Pin", [{"shape": "sphere", "size": [1.8, 1.8, 1.8], "position": [0, 0.6, 0]},
                        {"shape": "prism", "size": [1.5, 0.7, 1.5], "position": [0, -0.5, 0], "rotation": [90, 0, 0]}],
                unlit("MarcadorPino", [1, 0.42, 0.08, 1]), (0, 5, 0))
    pin["children"] = [shape("Band", [{"shape": "cylinder", "size": [1.86, 0.09, 1.86], "position": [0, 0.6, 0]}],
                             unlit("MarcadorPinoFaixa", [1, 0.96, 0.85, 1]))]
    return {"name": "DeliveryMarker", "components": [{"type": "DeliveryMarker"}], "children": [beam, ring, pin]}


def main():
    check = "--check" in sys.argv[1:]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates", "delivery")
    files = {
        "DeliveryPanel": panel(),
        "DeliveryItem": row("DeliveryItem", 30, 11, 13, False),
        "DeliveryItemTotal": row("DeliveryItemTotal", 32, 14, 16, True),
        "DeliveryMarker": marker(),
    }
    stale = []
    for name, tree in files.items():
        path = os.path.join(out, name + ".json")
        data = json.dumps(tree, indent=1, ensure_ascii=False) + "\n"
        have = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if have == data:
            continue
        stale.append(name + ".json")
        if not check:
            os.makedirs(out, exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(data)
    if check and stale:
        print("out of date (run tools/make_delivery_panel.py): " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
