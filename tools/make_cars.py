#!/usr/bin/env python3
"""Writes the car templates under assets/templates/vehicles/: CR1 (a hatchback), CR2 (a sedan), CR3
(a pickup) and the delivery car "car1Delivery" (a small van with a cargo box in the delivery colours).

    python3 tools/make_cars.py            # writes the templates
    python3 tools/make_cars.py --check    # fails if the committed templates are out of date

Every car has the layout the Car component drives: "Cube" (the solid body while driven; its local
scale is the body size, which places the dismounting driver), "Wheels" with the four physics
wheels, "Car1" (the model: the body's shell, glass, and the visible wheels "Armature/Bone/Bone.003"
to "Bone.006", each with its rim "WheelFront" or "WheelBack"; beside them "Chassi" with the
interior and the door seams, "Steer" the steering wheel, "SuspensionFront" and "SuspensionBack":
the parts the level-of-detail pass hides at a distance), "Human1" (the driver) and "CamPos" (the
driver's eye).

Frame: the car's origin stands 0.698 above the road (the height the world places vehicles at),
Z forward, X right, the body centred on the origin along X and Z. Heights in the tables below are
above the road and are turned into the car's frame here. The driver sits on the left.

Sections: shared helpers · body · glass · interior · wheels · driver · physics and sounds · the cars ·
parked look · output
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_motorbikes import HEADLIGHT, OUT, TAILLIGHT, TYRE, finish, mat, mesh, part, r, slanted_box, \
    write_templates  # noqa: E402

# The job engine of the delivery car, paid like the delivery bikes (a tour earns about the same per minute).
DELIVERY_COMPONENT = {"type": "Delivery", "completeWaitFinishDeliveryTime": 2.5, "deliveryValue": 25}

ORIGIN = 0.698  # height of the car's origin above the road
TRAVEL = 0.25   # suspension travel; the wheels rest half way


def y(h):
    """A height above the road in the car's frame."""
    return h - ORIGIN


# ---- shared helpers ---------------------------------------------------------------------------------

TRIM = mat("CarTrim", (0.08, 0.08, 0.09, 1))
CHROME = mat("CarChrome", (0.8, 0.82, 0.85, 1))
GLASS = dict(mat("CarGlass", (0.3, 0.38, 0.45, 0.35)), transparent=True)
SKIN = mat("DriverSkin", (0.86, 0.68, 0.55, 1))
HAIR = mat("DriverHair", (0.16, 0.11, 0.08, 1))
TROUSERS = mat("DriverTrousers", (0.17, 0.2, 0.3, 1))
SHOES = mat("DriverShoes", (0.08, 0.07, 0.07, 1))

# Body mesh material slots.
# Few slots, so a car costs few draws: paint; one dark for trim, wheel wells and the interior; one
# light for chrome and plates; the two lamp colours; the delivery colours.
PAINT, BLACK, SHINY, HEAD, TAIL, ACCENT, SIGN = range(7)


def box(size, centre, slot, rot=(0, 0, 0)):
    return part("box", size, centre, rot, slot)


def both_sides(x, make):
    """make(x) for x and -x."""
    return make(x) + make(-x)


def gable_side(z_base, z_apex, belt, height, x, thick, slot):
    """A thin right triangle on a side of the glass house: its right angle at (belt, z_base), one leg
    up to the roof (height), the other along the belt to z_apex. It is half of an isoceles prism
    whose other half hangs below the belt line, inside the body."""
    depth = abs(z_apex - z_base)
    forward = z_apex > z_base
    b = depth / (math.sqrt(3) / 2)
    centre_z = z_base + (1 if forward else -1) * b * (0.5 / math.sqrt(3))
    return part("prism", (2 * height, thick, b), (x, belt, centre_z), (0, 0 if forward else 180, 90), slot)


# ---- body -------------------------------------------------------------------------------------------


def wheel_wells(m):
    out = []
    for z in (m["zf"], m["zr"]):
        for s in (-1, 1):
            out.append(part("cylinder", (2 * m["R"] + 0.14, 0.02, 2 * m["R"] + 0.14),
                            (s * (m["W"] / 2 + 0.004), y(m["R"] + 0.04), z), (0, 0, 90), BLACK))
    return out


def front_end(m):
    W, L = m["W"], m["L"]
    zf = L / 2
    lamp_y = y(m["belt"] - m.get("lampDrop", 0.13))
    parts = [
        # Bumper, grille, plate.
        box((W + 0.04, 0.24, 0.16), (0, y(m["sill"] + 0.1), zf - 0.06), m.get("bumperSlot", BLACK)),
        box((W * 0.42, 0.13, 0.03), (0, lamp_y - 0.03, zf + 0.005), BLACK),
        box((0.42, 0.11, 0.02), (0, y(m["sill"] + 0.1), zf + 0.03), SHINY),
    ]
    lamp = m.get("lamp", (0.3, 0.12))
    for s in (-1, 1):
        parts.append(box((lamp[0], lamp[1], 0.04), (s * (W / 2 - 0.06 - lamp[0] / 2), lamp_y, zf + 0.005), HEAD))
        # Side mirror.
        parts.append(box((0.14, 0.1, 0.06), (s * (W / 2 + 0.07), y(m["belt"] + 0.08), m["zws"] - 0.14), PAINT))
    return parts


def rear_end(m):
    W, L = m["W"], m["L"]
    zb = -L / 2
    lamp_y = y(m["belt"] - m.get("tailDrop", 0.14))
    tail = m.get("tail", (0.3, 0.14))
    parts = [
        box((W + 0.04, 0.24, 0.16), (0, y(m["sill"] + 0.1), zb + 0.06), m.get("bumperSlot", BLACK)),
        box((0.42, 0.11, 0.02), (0, y(m["sill"] + 0.3), zb - 0.005), SHINY),
    ]
    for s in (-1, 1):
        parts.append(box((tail[0], tail[1], 0.04), (s * (W / 2 - 0.04 - tail[0] / 2), lamp_y, zb - 0.005), TAIL))
    return parts


def door_lines(m):
    """Seams and handles on both sides: one door a side, or two."""
    W = m["W"]
    seams = [m["zws"] - 0.04, m["zb"]] + ([m["zrd"]] if m.get("zrd") is not None else [])
    parts = []
    for s in (-1, 1):
        x = s * (W / 2 + 0.003)
        for z in seams:
            parts.append(box((0.01, m["belt"] - m["sill"] - 0.1, 0.015), (x, y((m["belt"] + m["sill"]) / 2 + 0.03), z),
                             BLACK))
        handles = [m["zb"] + 0.12] + ([m["zrd"] + 0.12] if m.get("zrd") is not None else [])
        for z in handles:
            parts.append(box((0.02, 0.035, 0.12), (s * (W / 2 + 0.01), y(m["belt"] - 0.1), z), SHINY))
        # A line of trim under the windows.
        parts.append(box((0.02, 0.03, m["zws"] - m["zback"]), (s * (W / 2 - 0.005), y(m["belt"] + 0.01),
                                                               (m["zws"] + m["zback"]) / 2), BLACK))
    return parts


def lower_body(m):
    """Hood, the cabin tub (floor and doors, open above so the interior shows from inside), and what is
    behind the cabin: a closed rear, the pickup's bed or the van's cargo box."""
    W, L = m["W"], m["L"]
    sill, belt = m["sill"], m["belt"]
    h = belt - sill
    zws, zback = m["zws"], m["zback"]
    hood_belt = m.get("hoodBelt", belt)
    parts = [box((W, hood_belt - sill, L / 2 - zws), (0, y((sill + hood_belt) / 2), (L / 2 + zws) / 2), PAINT)]
    if hood_belt < belt:
        # The scuttle between a low hood and the windscreen.
        parts.append(box((W, belt - hood_belt, 0.2), (0, y((hood_belt + belt) / 2), zws + 0.1), PAINT))
    # Cabin tub.
    door = 0.1
    parts.append(box((W, 0.12, zws - zback), (0, y(sill + 0.06), (zws + zback) / 2), PAINT))
    parts += both_sides(W / 2 - door / 2, lambda x: [box((door, h, zws - zback), (x, y(sill + h / 2),
                                                                                    (zws + zback) / 2), PAINT)])
    kind = m["kind"]
    if kind in ("hatch", "sedan"):
        parts.append(box((W, h, zback + L / 2), (0, y(sill + h / 2), (zback - L / 2) / 2), PAINT))
    elif kind == "pickup":
        parts += bed(m)
    elif kind == "van":
        parts += cargo_box(m)
    return parts


def bed(m):
    W, L = m["W"], m["L"]
    sill, belt = m["sill"], m["belt"]
    zback = m["zback"]
    floor = sill + 0.28
    length = zback + L / 2
    zc = (zback - L / 2) / 2
    wall = 0.08
    parts = [
        box((W, floor - sill, length), (0, y((sill + floor) / 2), zc), PAINT),
        box((W - 2 * wall, 0.02, length - 0.1), (0, y(floor + 0.01), zc), BLACK),
        # Cab back wall and tailgate.
        box((W, belt - sill, 0.08), (0, y((sill + belt) / 2), zback + 0.04), PAINT),
        box((W, belt - floor, wall), (0, y((floor + belt) / 2), -L / 2 + wall / 2), PAINT),
        box((0.5, 0.05, 0.01), (0, y(belt - 0.12), -L / 2 - 0.002), SHINY),
    ]
    parts += both_sides(W / 2 - wall / 2, lambda x: [box((wall, belt - floor, length), (x, y((floor + belt) / 2), zc),
                                                           PAINT),
                                                       box((wall + 0.02, 0.03, length), (x, y(belt + 0.01), zc),
                                                           BLACK)])
    return parts


def cargo_box(m):
    W, L = m["W"], m["L"]
    sill, top = m["sill"], m["cargoTop"]
    zback = m["zback"]
    length = zback + L / 2
    zc = (zback - L / 2) / 2
    parts = [box((W, top - sill, length), (0, y((sill + top) / 2), zc), PAINT)]
    # The delivery colours: a red band round the box, the sign on both sides and on the back doors.
    band_y = y(m["belt"] - 0.05)
    for s in (-1, 1):
        parts.append(box((0.01, 0.14, m["L"] - 0.3), (s * (W / 2 + 0.004), band_y, 0), ACCENT))
        parts.append(box((0.01, 0.38, length * 0.62), (s * (W / 2 + 0.005), y(top - 0.32), zc), SIGN))
        parts.append(box((0.012, 0.1, length * 0.56), (s * (W / 2 + 0.007), y(top - 0.32), zc), ACCENT))
    parts.append(box((W * 0.6, 0.36, 0.01), (0, y(top - 0.35), -L / 2 - 0.004), SIGN))
    parts.append(box((0.012, top - sill - 0.3, 0.012), (0, y((top + sill) / 2 + 0.1), -L / 2 - 0.006), BLACK))
    parts.append(box((W - 0.04, 0.14, 0.012), (0, band_y, -L / 2 - 0.005), ACCENT))
    # Roof rails.
    parts += both_sides(W / 2 - 0.12, lambda x: [box((0.04, 0.04, length - 0.2), (x, y(top + 0.02), zc), BLACK)])
    return parts


def roof_and_pillars(m):
    """The opaque frame of the glass house: roof panel, A, B and C pillars."""
    W = m["W"]
    belt, roof = m["belt"], m["roof"]
    gx = W / 2 - 0.08
    zws, zrf, zrr, zrw = m["zws"], m["zrf"], m["zrr"], m["zrw"]
    parts = [box((W - 0.12, 0.07, zrf - zrr + 0.1), (0, y(roof), (zrf + zrr) / 2), PAINT)]
    for s in (-1, 1):
        x = s * gx
        parts.append(slanted_box((x, y(belt), zws), (x, y(roof), zrf), (0.09, 0.06), PAINT))
        parts.append(box((0.09, roof - belt, 0.09), (x, y((roof + belt) / 2), m["zb"]), PAINT))
        c = m.get("cPillar", 0.09)
        parts.append(slanted_box((x, y(roof), zrr + 0.02), (x, y(belt), zrw + 0.02), (0.09, c), PAINT))
    if m.get("spoiler"):
        parts.append(box((W - 0.2, 0.05, 0.2), (0, y(roof + 0.02), zrr - 0.04), PAINT, rot=(-12, 0, 0)))
    return parts


def body_parts(m):
    """The shell: what shows at any distance."""
    return lower_body(m) + roof_and_pillars(m) + front_end(m) + rear_end(m) + wheel_wells(m)


def detail_parts(m):
    """Door seams and handles, the dashboard and seats: too small to see from afar, so they hang on
    "Chassi", which the level-of-detail pass switches off at a distance."""
    return door_lines(m) + interior_parts(m)


def body_materials(m):
    paint = mat(m["name"] + "Paint", m["color"])
    materials = [paint, TRIM, CHROME, HEADLIGHT, TAILLIGHT]
    if m["kind"] == "van":
        materials += [mat(m["name"] + "Accent", m["accent"]), mat(m["name"] + "Sign", m["sign"])]
    return materials


# ---- glass ------------------------------------------------------------------------------------------


def glass(m):
    """Windscreen, rear window and side windows as thin panes: from outside they tint what is behind
    them, from inside the driver looks out through them."""
    W = m["W"]
    belt, roof = m["belt"], m["roof"] - 0.02
    gx = W / 2 - 0.08
    zws, zrf, zrr, zrw = m["zws"], m["zrf"], m["zrr"], m["zrw"]
    t = 0.02
    parts = [slanted_box((0, y(belt), zws), (0, y(roof), zrf), (2 * gx, t), 0),
             slanted_box((0, y(roof), zrr), (0, y(belt), zrw), (2 * gx, t), 0)]
    for s in (-1, 1):
        x = s * gx
        parts.append(box((t, roof - belt, zrf - zrr), (x, y((roof + belt) / 2), (zrf + zrr) / 2), 0))
        parts.append(gable_side(zrf, zws, y(belt), roof - belt, x, t, 0))
        if zrr - zrw > 0.02:
            parts.append(gable_side(zrr, zrw, y(belt), roof - belt, x, t, 0))
    return {"name": "Glass", "components": mesh(parts, [GLASS])}


# ---- interior ---------------------------------------------------------------------------------------


def interior_parts(m):
    """Dashboard and seats: seen through the windows and from the driver's seat."""
    W = m["W"]
    sill, belt = m["sill"], m["belt"]
    zws = m["zws"]
    seat_y = hip_height(m) - 0.18
    zh = m["zhip"]
    dash = belt - 0.02
    parts = [box((W - 0.2, dash - sill - 0.1, 0.4), (0, y((dash + sill + 0.1) / 2), zws - 0.18), BLACK),
             box((W - 0.3, 0.03, 0.26), (0, y(dash + 0.015), zws - 0.2), BLACK)]
    for x in (-m["xd"], m["xd"]):
        parts.append(box((0.46, 0.12, 0.5), (x, y(seat_y + 0.06), zh + 0.08), BLACK))
        parts.append(box((0.46, 0.62, 0.12), (x, y(seat_y + 0.38), zh - 0.2), BLACK, rot=(-12, 0, 0)))
        parts.append(box((0.24, 0.14, 0.1), (x, y(seat_y + 0.76), zh - 0.26), BLACK))
    if m.get("rearSeat"):
        zr = m["zrearSeat"]
        parts.append(box((W - 0.3, 0.12, 0.45), (0, y(seat_y + 0.04), zr + 0.08), BLACK))
        parts.append(box((W - 0.3, 0.55, 0.12), (0, y(seat_y + 0.34), zr - 0.18), BLACK, rot=(-10, 0, 0)))
    # Steering column.
    parts.append(slanted_box((-m["xd"], y(wheel_height(m) - 0.05), m["zwheel"] + 0.05),
                             (-m["xd"], y(wheel_height(m) - 0.2), zws - 0.3), (0.06, 0.06), BLACK))
    return parts


def steering_wheel(m):
    """Turned about its column by the animator's "Steer": 120 degrees either way at full lock."""
    rim = []
    radius = 0.16
    for k in range(8):
        a = math.radians(45 * k)
        rim.append(part("box", (0.13, 0.032, 0.032), (radius * math.cos(a), radius * math.sin(a), 0),
                        (0, 0, 45 * k + 90), 0))
    rim += [part("cylinder", (0.08, 0.05, 0.08), (0, 0, 0.01), (90, 0, 0), 0),
            part("box", (0.3, 0.03, 0.02), (0, -0.02, 0.01), slot=0),
            part("box", (0.03, 0.16, 0.02), (0, -0.09, 0.01), slot=0)]
    return {"name": "Steer", "position": r((-m["xd"], y(wheel_height(m)), m["zwheel"])), "rotation": [25, 0, 0],
            "components": mesh(rim, [TRIM])}


# ---- wheels -----------------------------------------------------------------------------------------


def car_wheel(name, part_name, m, x, z):
    """A visible wheel, its axle along X: the tyre on the spinning bone, and the rim with five spokes
    that show it turning on the child part `part_name` ("WheelFront" or "WheelBack"), which the
    level-of-detail pass switches off at a distance (the plain tyre still reads as a wheel there)."""
    R, w = m["R"], m["tyreW"]
    rim_mat = mat(m["name"] + "Rim", m["rim"])
    rim = [part("cylinder", (2 * R - 0.16, w + 0.01, 2 * R - 0.16), rot=(0, 0, 90), slot=1),
           part("box", (w + 0.03, 0.11, 0.11), slot=0)]
    for k in range(5):
        rim.append(part("box", (w + 0.02, 2 * R - 0.2, 0.05), (0, 0, 0), (72 * k, 0, 0), 0))
    return {"name": name, "position": r((x, y(R), z)),
            "components": mesh([part("cylinder", (2 * R, w, 2 * R), rot=(0, 0, 90), slot=0)], [TYRE]),
            "children": [{"name": part_name, "components": mesh(rim, [TYRE, rim_mat])}]}


def suspension(name, m, z):
    """The axle between a pair of wheels with a damper at each end, seen in the wheel wells and
    from low down."""
    wx = m["W"] / 2 - m["tyreW"] / 2 + 0.015
    axle_y = y(m["R"])
    parts = [part("box", (2 * wx - m["tyreW"], 0.07, 0.07), (0, axle_y, z), slot=0)]
    for s in (-1, 1):
        parts.append(slanted_box((s * (wx - m["tyreW"] / 2 - 0.06), axle_y, z),
                                 (s * (wx - m["tyreW"] / 2 - 0.06), y(m["sill"] + 0.12), z - 0.08), (0.06, 0.06), 0))
    return {"name": name, "components": mesh(parts, [TRIM])}


def model(m):
    wx = m["W"] / 2 - m["tyreW"] / 2 + 0.015
    wheels = [car_wheel("Bone.004", "WheelFront", m, -wx, m["zf"]), car_wheel("Bone.005", "WheelFront", m, wx, m["zf"]),
              car_wheel("Bone.003", "WheelBack", m, -wx, m["zr"]), car_wheel("Bone.006", "WheelBack", m, wx, m["zr"])]
    # Below the bone, beside the spinning wheels: the parts the level-of-detail pass switches off
    # at a distance, as on the motorbikes.
    details = [{"name": "Chassi", "components": mesh(detail_parts(m), body_materials(m))},
               steering_wheel(m), suspension("SuspensionFront", m, m["zf"]), suspension("SuspensionBack", m, m["zr"])]
    return {"name": "Car1",
            "components": [{"type": "Animator", "enabled": False, "parameters": {"Steer": 0.5},
                            "bindings": [{"parameter": "Steer", "object": "Armature/Bone/Steer", "property": "rotation",
                                          "additive": True, "min": 0.05, "max": 0.95, "from": [0, 0, 120],
                                          "to": [0, 0, -120]}]}],
            "children": [{"name": "Body", "components": mesh(body_parts(m), body_materials(m))},
                         glass(m),
                         {"name": "Armature", "children": [{"name": "Bone", "children": details + wheels}]}]}


# ---- driver -----------------------------------------------------------------------------------------


def driver(m):
    """The driver in the left seat: hands on the wheel, turned by "Steer"; looks over the right shoulder
    when "Move" goes below zero (reversing)."""
    shirt = mat("DriverShirt" + m["name"], m["shirt"])
    hip = (-m["xd"], hip_height(m), m["zhip"])
    legs = []
    for x in (-0.1, 0.1):
        legs.append(slanted_box((x, 0, 0.02), (x, 0.03, 0.46), (0.14, 0.15), 0))
        legs.append(slanted_box((x, 0.03, 0.46), (x, m["sill"] + 0.14 - hip[1], 0.62), (0.11, 0.12), 0))
        legs.append(box((0.1, 0.08, 0.22), (x, m["sill"] + 0.14 - hip[1], 0.7), 1))
    torso = [slanted_box((0, 0.02, 0), (0, 0.5, -0.1), (0.36, 0.22), 0)]
    # Shoulders sit 0.44 up the torso; the hands on the rim of the steering wheel.
    shoulder = (hip[1] + 0.44, hip[2] - 0.09)
    wheel = (wheel_height(m) - shoulder[0], m["zwheel"] - 0.04 - shoulder[1])
    arms = []
    for s in (-1, 1):
        arms.append(slanted_box((s * 0.19, 0, 0), (s * 0.15, wheel[0] + 0.02, wheel[1]), (0.075, 0.075), 0))
        arms.append(part("box", (0.07, 0.08, 0.08), (s * 0.155, wheel[0] + 0.02, wheel[1] + 0.02), slot=1))
    head = [part("sphere", (0.21, 0.23, 0.22), (0, 0, 0), slot=0),
            part("sphere", (0.23, 0.16, 0.23), (0, 0.06, -0.02), slot=1)]
    return {"name": "Human1", "active": False,
            "components": [{"type": "Animator", "parameters": {"Steer": 0.5, "Move": 0},
                            "bindings": [{"parameter": "Steer", "object": "Hips/Torso/Arms", "property": "rotation",
                                          "additive": True, "min": 0.05, "max": 0.95, "from": [0, 0, 16],
                                          "to": [0, 0, -16]},
                                         {"parameter": "Steer", "object": "Hips/Torso/Neck/Head",
                                          "property": "rotation", "additive": True, "min": 0.05, "max": 0.95,
                                          "from": [0, -14, 0], "to": [0, 14, 0]},
                                         {"parameter": "Move", "object": "Hips/Torso/Neck", "property": "rotation",
                                          "additive": True, "min": -1, "max": 0, "from": [0, 60, 0],
                                          "to": [0, 0, 0]}]}],
            "children": [{"name": "Hips", "position": r((hip[0], y(hip[1]), hip[2])),
                          "components": mesh(legs, [TROUSERS, SHOES]),
                          "children": [{"name": "Torso", "components": mesh(torso, [shirt]),
                                        "children": [
                                            {"name": "Arms", "position": r((0, 0.44, -0.09)),
                                             "components": mesh(arms, [shirt, SKIN])},
                                            {"name": "Neck", "position": [0, 0.52, -0.1],
                                             "components": mesh([part("cylinder", (0.09, 0.06, 0.09), (0, 0.02, 0))],
                                                                [SKIN]),
                                             "children": [{"name": "Head", "position": [0, 0.14, 0.02],
                                                           "components": mesh(head, [SKIN, HAIR])}]}]}]}]}


EYE_UNDER_ROOF = 0.24  # the driver's eye below the roof
EYE_OVER_HIP = 0.52 + 0.14 + 0.03  # neck, head and eyes above the hip joint


def hip_height(m):
    return m["roof"] - EYE_UNDER_ROOF - EYE_OVER_HIP


def wheel_height(m):
    """The steering wheel's centre: in front of the driver's chest."""
    return hip_height(m) + 0.36


def eye(m):
    """The driver's eye: just in front of the head's centre (inside it, so the head never shows)."""
    return {"name": "CamPos", "position": r((-m["xd"], y(hip_height(m) + EYE_OVER_HIP), m["zhip"] - 0.1 + 0.02 + 0.07)),
            "rotation": [m.get("eyeTilt", 4), 0, 0]}


# ---- physics and sounds -----------------------------------------------------------------------------


def physics_wheels(m):
    wx = m["W"] / 2 - m["tyreW"] / 2 + 0.015
    mount = y(m["R"]) + 0.5 * TRAVEL

    def wc(name, x, z):
        return {"name": name, "position": r((x, mount, z)),
                "components": [{"type": "WheelCollider", "radius": m["R"], "suspensionDistance": TRAVEL,
                                "targetPosition": 0.5, "spring": m["spring"], "damper": m["damper"],
                                "forwardFriction": {"stiffness": 1.2},
                                "sidewaysFriction": {"stiffness": m["grip"]}}]}
    return {"name": "Wheels", "active": False, "children": [
        wc("FrontLeftWheel", -wx, m["zf"]), wc("FrontRightWheel", wx, m["zf"]),
        wc("BackLeftWheel", -wx, m["zr"]), wc("BackRightWheel", wx, m["zr"])]}


def sounds(m):
    def src(name, clip, loop, on, volume=0.0):
        c = {"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": loop, "volume": volume}
        if not on:
            c["enabled"] = False
        return {"name": name, "components": [c]}
    return {"name": "Sounds", "children": [src("Engine", m["sound"] + "Load", True, False),
                                           src("Idle", m["sound"] + "Idle", True, False),
                                           src("Horn", "CarHorn", False, True, 0.8)]}


def body_box(m):
    """Size and centre of the body: width, sill to the highest top, bumper to bumper."""
    top = max(m["roof"] + 0.035, m.get("cargoTop", 0))
    return (m["W"], top - m["sill"], m["L"]), (0, y((top + m["sill"]) / 2), 0)


def car(m):
    size, centre = body_box(m)
    components = [
        {"type": "Rigidbody", "mass": m["mass"], "drag": 0.05, "angularDrag": 2,
         "centerOfMass": r((0, y(m["com"]), m.get("comZ", 0.1))), "constraints": "FreezeAll"},
        # `trigger`: solid while parked, a trigger volume while driven.
        {"type": "BoxCollider", "size": r(size), "center": r(centre)},
        # Reach: the player in this volume may get in.
        {"type": "BoxCollider", "isTrigger": True, "size": r((size[0] + 2.2, 2.4, size[2] + 1.4)),
         "center": [0, 0.3, 0]},
        {"type": "Car", "maxForwardVelocity": m["top"], "maxSoundPitch": m["pitch"], "engineSoundVolume": m["volume"],
         "sound1": "Sounds/Engine", "sound2": "Sounds/Idle", "horn": "Sounds/Horn"},
        {"type": "VehicleSounds"},
    ]
    if m.get("delivery") and DELIVERY_COMPONENT:
        components.append(dict(DELIVERY_COMPONENT))
    return {
        "name": m["name"], "tag": "Car",
        # The garage and shop stands put a copy at the template's height above their spot.
        "position": [0, ORIGIN, 0],
        "components": components,
        "children": [
            {"name": "Cube", "active": False, "position": r(centre), "scale": r(size),
             "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
            physics_wheels(m),
            sounds(m),
            model(m),
            driver(m),
            eye(m),
        ]}


# ---- the cars ---------------------------------------------------------------------------------------
#
# L, W: length and width; R, tyreW: wheel radius and tyre width; zf, zr: axles; sill, belt, roof:
# heights of the body's bottom, the window line and the roof; zws, zrf, zrr, zrw: where the
# windscreen meets the body, the roof's front and back edges, where the rear window meets the body;
# zb: the B pillar (the front door's back edge); zrd: the rear door's back edge (four doors);
# zback: the back of the cabin; xd, zhip: the driver's seat; zwheel: the steering wheel.
# Tuning: mass (kg), com (height of the centre of mass), top (top speed), grip, spring and damper
# per wheel; pitch and volume of the engine, and its sound recipes "<sound>Load" and "<sound>Idle".

CARS = [
    # A small, light hatchback: quick off the line, revs high.
    dict(name="CR1", kind="hatch", L=3.9, W=1.72, R=0.31, tyreW=0.2, zf=1.23, zr=-1.2,
         sill=0.3, belt=0.98, roof=1.5, zws=0.72, zrf=0.08, zrr=-1.42, zrw=-1.78, zb=-0.42, zrd=None,
         zback=-1.5, xd=0.37, zhip=-0.45, zwheel=0.06, rearSeat=True, zrearSeat=-1.12,
         cPillar=0.22, spoiler=True, hoodBelt=0.92,
         color=(0.86, 0.26, 0.07, 1), rim=(0.75, 0.76, 0.78, 1), shirt=(0.2, 0.45, 0.7, 1),
         mass=950, com=0.36, top=20, grip=1.55, spring=30000, damper=2400,
         pitch=1.35, volume=0.55, sound="CarHatch"),
    # A longer, lower sedan with a boot: the fastest of the three, smooth and quiet.
    dict(name="CR2", kind="sedan", L=4.5, W=1.8, R=0.32, tyreW=0.22, zf=1.42, zr=-1.3,
         sill=0.28, belt=0.94, roof=1.44, zws=0.82, zrf=0.22, zrr=-0.95, zrw=-1.55, zb=-0.2, zrd=-1.05,
         zback=-1.25, xd=0.38, zhip=-0.32, zwheel=0.2, rearSeat=True, zrearSeat=-0.95,
         cPillar=0.12, hoodBelt=0.88, lamp=(0.36, 0.1), tail=(0.38, 0.12),
         color=(0.1, 0.2, 0.45, 1), rim=(0.85, 0.86, 0.9, 1), shirt=(0.85, 0.85, 0.82, 1),
         mass=1250, com=0.34, top=25, grip=1.65, spring=36000, damper=3000,
         pitch=1.0, volume=0.5, sound="CarSedan"),
    # A pickup on big wheels: heavy, slow to pull away, a rough diesel.
    dict(name="CR3", kind="pickup", L=5.0, W=1.9, R=0.38, tyreW=0.26, zf=1.6, zr=-1.45,
         sill=0.46, belt=1.14, roof=1.84, zws=0.95, zrf=0.35, zrr=-0.55, zrw=-0.62, zb=-0.1, zrd=None,
         zback=-0.68, xd=0.4, zhip=-0.2, zwheel=0.33, cPillar=0.14, bumperSlot=SHINY,
         lampDrop=0.16, lamp=(0.3, 0.16), tail=(0.14, 0.34), tailDrop=0.22, eyeTilt=7,
         color=(0.16, 0.34, 0.2, 1), rim=(0.62, 0.62, 0.6, 1), shirt=(0.62, 0.2, 0.15, 1),
         mass=1700, com=0.45, comZ=0.3, top=22, grip=1.4, spring=46000, damper=4200,
         pitch=0.75, volume=0.7, sound="CarPickup"),
    # The delivery car: the hatchback's front with a cargo box, white with the red delivery band.
    dict(name="car1Delivery", kind="van", L=4.2, W=1.76, R=0.31, tyreW=0.2, zf=1.28, zr=-1.3,
         sill=0.32, belt=1.0, roof=1.52, zws=0.74, zrf=0.1, zrr=-0.62, zrw=-0.62, zb=-0.62, zrd=None,
         zback=-0.66, xd=0.38, zhip=-0.4, zwheel=0.08, cargoTop=1.78, hoodBelt=0.94,
         color=(0.93, 0.93, 0.9, 1), accent=(0.82, 0.1, 0.08, 1), sign=(1, 0.85, 0.1, 1),
         rim=(0.7, 0.7, 0.72, 1), shirt=(0.82, 0.1, 0.08, 1), delivery=True,
         mass=1100, com=0.38, top=18, grip=1.5, spring=32000, damper=2700,
         pitch=1.3, volume=0.55, sound="CarVan"),
]


# ---- parked look ------------------------------------------------------------------------------------
#
# The cars parked along the city's kerbs are scenery that the city generator merges into its blocks:
# the shell of a car with its lamps unlit (nobody sits in a parked car), its windows in one opaque
# tint (nothing to see inside from the pavement) and its tyres as a box each, about 430 triangles
# in few materials. Parts stand on the road (y from the road up) in the car's frame; slots:
# 0 paint, 1 dark (trim and tyres), 2 light (chrome and headlamps), 3 tail lamps, 4 glass.

PARKED_MATERIALS = [mat("CarroEstacionadoEscuro", (0.08, 0.08, 0.09, 1)), mat("CarroEstacionadoClaro", (0.82, 0.83, 0.84, 1)),
                    mat("CarroEstacionadoLanterna", (0.62, 0.08, 0.06, 1)), mat("CarroEstacionadoVidro", (0.18, 0.24, 0.3, 1))]
PARKED_SLOT = {PAINT: 0, BLACK: 1, SHINY: 2, HEAD: 2, TAIL: 3}


def parked_look(m):
    def placed(p, slot):
        q = dict(p, position=r((p["position"][0], p["position"][1] + ORIGIN, p["position"][2])))
        q["slot"] = slot
        return q
    parts = [placed(p, PARKED_SLOT[p.get("slot", 0)])
             for p in lower_body(m) + roof_and_pillars(m) + front_end(m) + rear_end(m)]
    parts += [placed(p, 4) for p in glass(m)["components"][0]["parts"]]
    wx = m["W"] / 2 - m["tyreW"] / 2 + 0.015
    for z in (m["zf"], m["zr"]):
        for x in (-wx, wx):
            parts.append(part("box", (m["tyreW"], 2 * m["R"] * 0.9, 2 * m["R"] * 0.9), (x, m["R"], z), (45, 0, 0), 1))
    size, centre = body_box(m)
    return parts, r(size), r((centre[0], centre[1] + ORIGIN, centre[2]))


PARKED = [m for m in CARS if m["kind"] != "van"]


# ---- output -----------------------------------------------------------------------------------------


def main():
    check = "--check" in sys.argv
    finish(write_templates([car(m) for m in CARS], OUT, check), check, "tools/make_cars.py")


if __name__ == "__main__":
    main()
