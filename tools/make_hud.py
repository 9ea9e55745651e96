#!/usr/bin/env python3
"""Writes the heads-up display template assets/templates/shell/GameHud.json.

    python3 tools/make_hud.py

GameHud  the overlay below "SystemManager" during play, for keyboard and controller players:
         "Prompt", a dark pill at the bottom centre naming the key of what can be used
         ("F: pegar a moto"), and "Speedometer", a card at the bottom right with the ridden
         vehicle's speed ("42 km/h"). Both start hidden; the GameHud component shows them.

Reference size 640 x 360, the pill colours of the delivery card's prompt.
"""
import json
import os

WHITE = [1, 1, 1, 1]
PILL = [0.12, 0.09, 0.06, 0.86]
SOFT = [1, 1, 1, 0.7]
ACCENT = [0.86, 0.3, 0.08, 1]


def rect(amin, amax, pivot=(0.5, 0.5), pos=(0, 0), size=(0, 0)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(color):
    return {"type": "Image", "color": list(color), "raycastTarget": False}


def rounded(corner):
    return {"type": "TouchShape", "shape": "rounded", "corner": corner}


def text(value, size, color, align="MiddleCenter", bold=True):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "alignment": align, "bold": bold,
            "wrap": False, "raycastTarget": False}


def node(name, components, children=None, active=True):
    n = {"name": name}
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def hud():
    prompt = node("Prompt", [rect((0.5, 0), (0.5, 0), (0.5, 0), (0, 40), (150, 26)), image(PILL), rounded(0.5)], [
        node("Text", [rect((0, 0), (1, 1)), text("F: pegar a moto", 13, WHITE)]),
    ], active=False)
    speedometer = node("Speedometer", [rect((1, 0), (1, 0), (1, 0), (-12, 12), (96, 40)), image(PILL), rounded(0.3)], [
        node("Stripe", [rect((0, 0), (1, 0), (0.5, 0), (0, 3), (-20, 2)), image(ACCENT)]),
        node("Value", [rect((0, 0), (1, 1), (0.5, 0.5), (0, 1), (-12, -6)), text("0 km/h", 18, WHITE)]),
    ], active=False)
    return node("GameHud", [rect((0, 0), (1, 1)), {"type": "Canvas", "sortingOrder": 4}, {"type": "GameHud"}],
                [prompt, speedometer])


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates", "shell")
    with open(os.path.join(root, "GameHud.json"), "w", encoding="utf-8") as f:
        json.dump(hud(), f, ensure_ascii=False, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
