#!/usr/bin/env python3
"""Writes the controller setup screen templates under assets/templates/input/.

JoystickSetup.json is the screen (a child of the controller source, see game/input/JoystickSetup.h
for the child names the code relies on); JoystickSetupItem.json is one row of its get-input panel.
Run from the repository root:
    python3 tools/make_joystick_setup.py
Sizes are reference units of a 640 x 360 canvas.
"""
import json
import os

OUT = os.path.join("assets", "templates", "input")

# What each slot does in the game; slots 0..15 are logical buttons 1..16, 16..19 axes 1..4.
LABELS = [
    "1 · Voltar / reposicionar",
    "2 · Pausa",
    "3 · livre",
    "4 · Câmera",
    "5 · livre",
    "6 · livre",
    "7 · livre",
    "8 · Ação / descer",
    "9 · Buzina / correr / entregar",
    "10 · livre",
    "11 · Pular",
    "12 · livre",
    "13 · Anterior",
    "14 · Próximo",
    "15 · livre",
    "16 · livre",
    "Eixo 1 · Direção",
    "Eixo 2 · Acelerar / andar",
    "Eixo 3 · Olhar para os lados",
    "Eixo 4 · Olhar para cima e baixo",
]
DEFAULTS = [
    "joystick button 0", "joystick button 1", "joystick button 2", "joystick button 3", "joystick button 4",
    "joystick button 5", "JoystickAxis3", "JoystickAxis6", "joystick button 6", "joystick button 7",
    "joystick button 9", "joystick button 10", "-JoystickAxis7", "JoystickAxis7", "JoystickAxis8",
    "-JoystickAxis8", "JoystickAxis1", "-JoystickAxis2", "JoystickAxis4", "-JoystickAxis5",
]

WHITE = [1, 1, 1, 1]
INK = [0.1, 0.1, 0.12, 1]
FAINT_INK = [0.33, 0.34, 0.38, 1]
ROW_HEIGHT = 26
ROW_PITCH = 28
LABEL_W, VALUE_W, BINDING_W, GAP = 138, 40, 122, 3
ITEM_W, ITEM_H = 146, 22


def rect(anchor_min, anchor_max, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(size=(0, 0), pos=(0, 0)):
    return rect((0, 0), (1, 1), (0.5, 0.5), pos, size)


def image(color, raycast=False):
    return {"type": "Image", "color": color, "raycastTarget": raycast}


def text(value, size, color, alignment="MiddleLeft", bold=False, wrap=False):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": alignment, "color": color,
            "raycastTarget": False, "wrap": wrap, "bold": bold}


def node(name, components, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def binding_texts(binding, name_size):
    """The binding as stored (small, above) and what the pad prints on it (below)."""
    return [
        node("Text", [rect((0, 0.5), (1, 1), size=(-8, 0)), text(binding, 7, FAINT_INK)]),
        node("Name", [rect((0, 0), (1, 0.5), size=(-8, 0)), text("", name_size, INK, bold=True)]),
    ]


def slot_row(slot, line):
    left = (0, 0), (0, 1), (0, 0.5)
    return node(str(slot), [rect((0, 1), (1, 1), (0.5, 1), (0, -line * ROW_PITCH), (0, ROW_HEIGHT))], [
        node("Panel", [rect(*left, (0, 0), (LABEL_W, 0)), image(WHITE)], [
            node("Text", [stretch((-10, 0)), text(LABELS[slot], 8, INK, wrap=True)]),
        ]),
        node("Panel (1)", [rect(*left, (LABEL_W + GAP, 0), (VALUE_W, 0)), image(WHITE)], [
            node("Text", [stretch((-4, 0)), text("False" if slot < 16 else "0", 8, INK, "MiddleCenter", bold=True)]),
        ]),
        node("Panel (2)", [rect(*left, (LABEL_W + VALUE_W + 2 * GAP, 0), (BINDING_W, 0)), image(WHITE)],
             binding_texts(DEFAULTS[slot], 10)),
    ])


def column(name, first, anchor_min, anchor_max, shift):
    return node(name, [rect(anchor_min, anchor_max, (0.5, 0.5), (shift, 0), (-14, -8))],
                [slot_row(first + i, i) for i in range(10)])


def screen():
    return node("JoystickSetup", [
        stretch(),
        {"type": "Canvas", "sortingOrder": 30},
        {"type": "JoystickSetup", "getInputPanel": "GetInputPanel", "getInputPanelItem": "JoystickSetupItem"},
    ], [
        node("Background", [stretch(), image([0.04, 0.05, 0.07, 0.88])]),
        node("Title", [rect((0, 1), (1, 1), (0.5, 1), (0, -5), (-20, 20)),
                       text("Configurar controle", 14, WHITE, "MiddleCenter", bold=True)]),
        node("Help", [rect((0, 1), (1, 1), (0.5, 1), (0, -25), (-24, 24)),
                      text("", 8, [0.86, 0.87, 0.9, 1], "MiddleCenter", wrap=True)]),
        node("Values", [stretch((0, -56), (0, -28))], [
            column("Panel", 0, (0, 0), (0.5, 1), 3),
            column("Panel (1)", 10, (0.5, 0), (1, 1), -3),
        ]),
        node("GetInputPanel", [rect((0.5, 0.5), (0.5, 0.5), size=(326, 90)), image([0.13, 0.14, 0.18, 0.98], True)], [
            node("Title", [rect((0, 1), (1, 1), (0.5, 1), (0, -6), (-16, 22)),
                           text("Escolha o controle", 11, WHITE, "MiddleCenter", bold=True)]),
            node("Content", [rect((0, 1), (0, 1), (0, 1), (15, -34), (296, 48))]),
        ], active=False),
    ])


def item():
    return node("JoystickSetupItem", [rect((0, 1), (0, 1), (0, 1), size=(ITEM_W, ITEM_H)), image(WHITE)],
                binding_texts("", 10))


def write(name, tree):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(tree, f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("JoystickSetup", screen())
    write("JoystickSetupItem", item())
