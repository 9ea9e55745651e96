#!/usr/bin/env python3
"""Writes the motorbike templates under assets/templates/vehicles/.

Every bike shares one rig (the bone layout the Motorbike component drives) and one set of physics
wheels; the models differ in shape, colour and tuning. Run from the repository root:
    python3 tools/make_motorbikes.py            # writes the templates
    python3 tools/make_motorbikes.py --check    # fails if the committed templates are out of date
Geometry, in the bike's own frame (origin 0.698 above the ground, Z forward): wheels of radius
0.32 centred at y -0.378, the front one at z 0.706 on a fork raked 22.2 degrees, the back one at
z -0.65 on a swing arm pivoting at (0, -0.2, -0.15).
"""
import json
import math
import os
import sys

RAKE = 22.2
HEAD = (0.0, 0.25, 0.45)          # steering head, bike frame
PIVOT = (0.0, -0.2, -0.15)        # swing-arm pivot, bike frame
WHEEL_Y = -0.378
RADIUS = 0.32
FORK_LEN = (HEAD[1] - WHEEL_Y) / math.cos(math.radians(RAKE))
FRONT_Z = HEAD[2] + FORK_LEN * math.sin(math.radians(RAKE))
BACK_Z = -0.65
ARM_DY = WHEEL_Y - PIVOT[1]
ARM_W = PIVOT[2] - BACK_Z
ARM_LEN = math.hypot(ARM_DY, ARM_W)
ARM_PITCH = -math.degrees(math.atan2(-ARM_DY, ARM_W)) - 90
TRAVEL = 0.2
MOUNT_Y = WHEEL_Y + 0.5 * TRAVEL
# The wheelie pivot "RotZ/RotX", in the bike frame: near the back wheel, placed so that the eye
# markers of the first-person view (fixed offsets from this pivot) fall at the rider's head.
PIVOT_X = (0.0, -0.35, -0.85)


def r(v):
    return [round(x, 5) for x in v]


def part(shape, size, pos=(0, 0, 0), rot=(0, 0, 0), slot=0):
    return {"shape": shape, "size": r(size), "position": r(pos), "rotation": r(rot), "slot": slot}


def mesh(parts, materials):
    return [{"type": "MeshFilter", "parts": parts},
            {"type": "MeshRenderer", "materials": [dict(m) for m in materials]}]


def mat(name, color, unlit=False):
    m = {"name": name, "color": list(color)}
    if unlit:
        m["unlit"] = True
    return m


TYRE = mat("MotoTyre", (0.08, 0.08, 0.09, 1))
METAL = mat("MotoMetal", (0.62, 0.63, 0.66, 1))
DARK = mat("MotoDark", (0.18, 0.18, 0.2, 1))
SEAT = mat("MotoSeat", (0.1, 0.09, 0.09, 1))
HEADLIGHT = mat("MotoHeadlight", (1, 0.96, 0.78, 1), unlit=True)
TAILLIGHT = mat("MotoTaillight", (0.9, 0.08, 0.06, 1), unlit=True)


def wheel(name, rim):
    # Axle along local X; spokes show the spin.
    parts = [part("cylinder", (2 * RADIUS, 0.06, 2 * RADIUS), rot=(0, 0, 90), slot=0),
             part("cylinder", (2 * RADIUS - 0.12, 0.065, 2 * RADIUS - 0.12), rot=(0, 0, 90), slot=1),
             part("cylinder", (0.1, 0.09, 0.1), rot=(0, 0, 90), slot=2)]
    for k in range(3):
        parts.append(part("box", (0.03, 2 * RADIUS - 0.14, 0.035), rot=(60 * k, 0, 0), slot=2))
    return {"name": name, "components": mesh(parts, [TYRE, mat("Rim" + rim[0], rim[1]), METAL])}


def slanted_box(a, b, thick, slot):
    """A box from point a to point b (both in the YZ plane), thick x thick across."""
    dy, dz = b[1] - a[1], b[2] - a[2]
    length = math.hypot(dy, dz)
    pitch = -math.degrees(math.atan2(dy, dz))
    mid = tuple((a[i] + b[i]) / 2 for i in range(3))
    return part("box", (thick[0], thick[1], length), mid, (pitch, 0, 0), slot)


def body_parts(m):
    """Frame, engine, tank, seat, tail and exhaust, in the bike frame (slots: 0 paint, 1 dark,
    2 metal, 3 seat, 4 tail light)."""
    hb = HEAD
    parts = [
        slanted_box((0, hb[1] - 0.02, hb[2] - 0.02), (0, PIVOT[1] + 0.02, PIVOT[2]), (0.07, 0.07), 1),
        slanted_box((0, hb[1] - 0.1, hb[2]), (0, -0.3, 0.12), (0.06, 0.06), 1),
        part("box", (0.28, 0.26, 0.36), (0, -0.17, 0.04), slot=2),
        part("cylinder", (0.2, 0.08, 0.2), (0, -0.16, 0.06), (0, 0, 90), slot=1),
        part("box", (0.3, 0.04, 0.3), (0, -0.32, 0.02), slot=1),
    ]
    tank = m["tank"]
    parts.append(part("sphere", tank, (0, 0.25, 0.18), slot=0))
    parts.append(part("box", (m["seatWidth"], 0.08, m["seatLength"]), (0, m["seatY"], -0.22), slot=3))
    parts.append(part("box", (0.22, 0.12, 0.42), (0, m["seatY"] - 0.06, -0.5), (-8, 0, 0), slot=0))
    parts.append(part("box", (0.14, 0.06, 0.03), (0, m["seatY"] - 0.04, -0.72), slot=4))
    parts.append(part("box", (0.3, 0.2, 0.3), (0, 0.02, -0.2), slot=0))
    side = m["exhaustSide"]
    parts.append(part("cylinder", (0.09, 0.28, 0.09), (0.17 * side, -0.2, -0.42), (80, 0, 0), slot=2))
    parts.append(slanted_box((0.15 * side, -0.3, 0.1), (0.15 * side, -0.22, -0.2), (0.05, 0.05), 2))
    if m.get("fairing"):
        parts.append(part("prism", (0.5, 0.34, 0.5), (0, 0.18, 0.5), (0, 0, 90), slot=0))
        parts.append(part("box", (0.3, 0.18, 0.03), (0, 0.42, 0.55), (-35, 0, 0), slot=1))
        parts.append(part("box", (0.36, 0.26, 0.5), (0, -0.08, 0.15), slot=0))
    if m.get("cruiser"):
        parts.append(part("box", (0.6, 0.04, 0.12), (0, -0.34, 0.42), slot=2))
        parts.append(part("cylinder", (0.09, 0.28, 0.09), (-0.17 * side, -0.16, -0.42), (80, 0, 0), slot=2))
    if m.get("box"):
        parts.append(part("box", (0.34, 0.04, 0.36), (0, m["seatY"] + 0.02, -0.62), slot=1))
    return parts


def delivery_box(m):
    return {"name": "DeliveryBox", "position": r((0, m["seatY"] + 0.27, -0.62)),
            "components": mesh([part("box", (0.46, 0.44, 0.42), slot=0),
                                part("box", (0.47, 0.08, 0.43), (0, 0.1, 0), slot=1),
                                part("box", (0.3, 0.12, 0.01), (0, -0.05, -0.215), slot=2)],
                               [mat("DeliveryBoxRed", (0.82, 0.1, 0.08, 1)), mat("DeliveryBoxWhite", (0.95, 0.95, 0.93, 1)),
                                mat("DeliveryBoxSign", (1, 0.85, 0.1, 1))])}


def front_assembly(m, paint, rim):
    s = math.sin(math.radians(RAKE))
    c = math.cos(math.radians(RAKE))
    # Bone.018 frame: X right, Y down the fork, Z up and back (so -Z is ahead of the fork).
    forks = [part("cylinder", (0.045, FORK_LEN * 0.3, 0.045), (x, FORK_LEN * 0.3, 0), slot=2) for x in (-0.08, 0.08)]
    top = [part("box", (0.22, 0.04, 0.08), (0, 0.02, 0), slot=1),
           part("cylinder", (0.035, m["bar"], 0.035), (0, -0.1, 0.04), (0, 0, 90), slot=1),
           part("cylinder", (0.045, 0.06, 0.045), (-m["bar"] + 0.05, -0.1, 0.04), (0, 0, 90), slot=3),
           part("cylinder", (0.045, 0.06, 0.045), (m["bar"] - 0.05, -0.1, 0.04), (0, 0, 90), slot=3),
           part("box", (0.12, 0.08, 0.05), (0, -0.05, 0.08), slot=1)]
    headlight = [part("cylinder", (0.17, 0.05, 0.17), (0, 0.08, -0.14), (90 - RAKE, 0, 0), slot=4),
                 part("cylinder", (0.2, 0.06, 0.2), (0, 0.08, -0.11), (90 - RAKE, 0, 0), slot=0)]
    legs = [part("cylinder", (0.06, FORK_LEN * 0.22, 0.06), (x, -FORK_LEN * 0.2, 0), slot=1) for x in (-0.08, 0.08)]
    guard = [part("box", (0.14, 0.03, 0.5), (0, -RADIUS - 0.06, 0.02), (RAKE, 0, 0), slot=0)]
    _ = (s, c)
    # The meshes hang on child parts of the bones ("Steer", "SuspensionFront", "WheelFront"): the
    # level-of-detail pass switches those off at a distance.
    front_wheel = wheel("WheelFront", rim)
    return {"name": "Bone.018",
            "children": [{"name": "Steer", "components": mesh(forks + top + headlight,
                                                             [paint, DARK, METAL, SEAT, HEADLIGHT])},
                         {"name": "Bone.004", "position": r((0, FORK_LEN, 0)),
                          "children": [{"name": "SuspensionFront", "components": mesh(legs + guard, [paint, METAL])},
                                       {"name": "Bone.005", "children": [front_wheel]}]}]}


def motorcycle(m):
    paint = mat(m["name"] + "Paint", m["color"])
    rim = (m["name"], m["rim"])
    arm_parts = [part("box", (0.04, ARM_LEN, 0.07), (x, ARM_LEN / 2, 0), slot=0) for x in (-0.08, 0.08)]
    arm_parts.append(part("cylinder", (0.05, 0.1, 0.05), (0, 0, 0), (0, 0, 90), slot=0))
    bone = {"name": "Bone", "position": r((PIVOT[0], PIVOT[1], 0)),
            "children": [
                {"name": "Bone.003", "position": r((HEAD[0], HEAD[1] - PIVOT[1], HEAD[2])),
                 "rotation": [RAKE, 180, 180], "children": [front_assembly(m, paint, rim)]},
                {"name": "Bone.001", "position": r((0, 0, PIVOT[2])), "rotation": r((ARM_PITCH, 0, 0)),
                 "children": [{"name": "SuspensionBack", "components": mesh(arm_parts, [DARK])},
                              {"name": "Bone.002", "position": r((0, ARM_LEN, 0)),
                               "children": [wheel("WheelBack", rim)]}]},
            ]}
    # The body in the frame of Bone.016, as a part below "Bone" (which stands at the pivot).
    bone["children"].insert(0, {"name": "Chassi", "position": r((-PIVOT[0], -PIVOT[1], 0)),
                                "components": mesh(body_parts(m), [paint, DARK, METAL, SEAT, TAILLIGHT])})
    root_bone = {"name": "Bone.016", "rotation": [90, 0, 0], "children": [bone]}
    if m.get("box"):
        root_bone["children"].append(delivery_box(m))
    steer_path = "Armature/Bone.016/Bone/Bone.003/Bone.018"
    return {"name": "Motorcycle1", "position": r([-v for v in PIVOT_X]),
            "components": [{"type": "Animator", "enabled": False, "parameters": {"Steer": 0.5},
                            "bindings": [{"parameter": "Steer", "object": steer_path, "property": "rotation",
                                          "min": 0.05, "max": 0.95, "from": [0, 45, 0], "to": [0, -45, 0]}]}],
            "children": [{"name": "Armature", "rotation": [-90, 0, 0], "children": [root_bone]}]}


def rider(m):
    suit = mat("RiderSuit" + m["name"], m["suit"])
    skin = mat("RiderSkin", (0.86, 0.68, 0.55, 1))
    helmet = mat("RiderHelmet" + m["name"], m["helmet"])
    visor = mat("RiderVisor", (0.08, 0.1, 0.14, 1))
    y0 = m["seatY"] + 0.05
    legs = [slanted_box((x, y0, -0.15), (x, y0 - 0.05, 0.18), (0.13, 0.14), 0) for x in (-0.13, 0.13)]
    legs += [slanted_box((x, y0 - 0.05, 0.18), (x, -0.3, 0.02), (0.11, 0.11), 0) for x in (-0.17, 0.17)]
    legs += [part("box", (0.1, 0.08, 0.2), (x, -0.33, 0.06), slot=1) for x in (-0.17, 0.17)]
    torso = [part("box", (0.34, 0.46, 0.2), (0, 0.22, 0), slot=0),
             part("sphere", (0.22, 0.24, 0.24), (0, 0.58, 0.02), slot=2),
             part("box", (0.16, 0.06, 0.02), (0, 0.58, 0.13), slot=3)]
    arms = [slanted_box((x, 0.4, 0.02), (x * 1.4, 0.12, 0.36), (0.09, 0.09), 0) for x in (-0.17, 0.17)]
    arms += [part("sphere", (0.08, 0.08, 0.08), (x * 1.4, 0.12, 0.38), slot=4) for x in (-0.17, 0.17)]
    return {"name": "Human1", "active": False, "position": r([-v for v in PIVOT_X]),
            "components": [{"type": "Animator", "parameters": {"Steer": 0.5, "Move": 0},
                            "bindings": [{"parameter": "Steer", "object": "Hips/Torso", "property": "rotation",
                                          "min": 0.05, "max": 0.95, "from": [24, -12, 8], "to": [24, 12, -8]},
                                         {"parameter": "Move", "object": "Hips", "property": "position",
                                          "additive": True, "min": -1, "max": 1, "from": [0, 0, 0.04],
                                          "to": [0, 0, -0.04]}]}],
            "children": [{"name": "Hips", "position": r((0, y0, -0.2)),
                          "components": mesh(legs, [suit, DARK]),
                          "children": [{"name": "Torso", "rotation": [24, 0, 0],
                                        "components": mesh(torso + arms, [suit, DARK, helmet, visor, DARK])}]}]}


def wheels(m):
    def wc(name, x, z):
        return {"name": name, "position": r((x, MOUNT_Y, z)),
                "components": [{"type": "WheelCollider", "radius": RADIUS, "suspensionDistance": TRAVEL,
                                "targetPosition": 0.5, "spring": m["spring"], "damper": m["damper"],
                                "forwardFriction": {"stiffness": 1.2},
                                "sidewaysFriction": {"stiffness": m["grip"]}}]}
    return {"name": "Wheels", "active": False, "children": [
        wc("FrontLeftWheel", -0.1, FRONT_Z), wc("FrontRightWheel", 0.1, FRONT_Z),
        wc("BackLeftWheel", -0.1, BACK_Z), wc("BackRightWheel", 0.1, BACK_Z),
        {"name": "FrontMidleWheel", "position": r((0, WHEEL_Y, FRONT_Z))},
        {"name": "BackMidleWheel", "position": r((0, WHEEL_Y, BACK_Z))}]}


def sounds():
    def src(name, clip, loop, on):
        c = {"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": loop, "volume": 0}
        if not on:
            c["enabled"] = False
        return {"name": name, "components": [c]}
    horn = src("Horn", "Horn", False, True)
    horn["components"][0]["volume"] = 0.8
    return {"name": "Sounds", "children": [src("Engine", "EngineLoad", True, False),
                                           src("Idle", "EngineIdle", True, False), horn]}


def delivery(m):
    """The delivery job engine on the delivery bikes: `stand` seconds of standing still hand a
    job over, `pay` is the pay of one job (a tour pays all its jobs or nothing). The panel is the
    scene data's "DeliveryPanel", found by name, so a bike template loads on its own."""
    if "pay" not in m:
        return []
    return [{"type": "Delivery", "completeWaitFinishDeliveryTime": m["stand"], "deliveryValue": m["pay"]}]


def bike(m):
    return {
        "name": m["name"], "tag": "Motorbike",
        # The bike frame's origin stands this high above the ground; the garage and shop stands
        # put a copy at the template's height above their spot.
        "position": [0, 0.698, 0],
        "components": [
            {"type": "Rigidbody", "mass": m["mass"], "drag": 0.05, "angularDrag": 3,
             "centerOfMass": m["centerOfMass"], "constraints": "FreezeAll"},
            # `trigger`: solid while parked, a trigger volume while ridden.
            {"type": "BoxCollider", "size": [0.5, 1.1, 2.0], "center": [0, -0.12, 0.02]},
            # Reach: the player in this volume may mount.
            {"type": "BoxCollider", "isTrigger": True, "size": [2.4, 2.0, 3.0], "center": [0, 0.1, 0]},
            {"type": "Motorbike", "maxForwardVelocity": m["top"], "maxSoundPitch": m["pitch"],
             "engineSoundVolume": m["volume"], "sound1": "Sounds/Engine", "sound2": "Sounds/Idle",
             "horn": "Sounds/Horn"},
            {"type": "VehicleSounds"},
        ] + delivery(m),
        "children": [
            {"name": "Cube", "active": False,
             "components": [{"type": "BoxCollider", "size": [0.42, 0.5, 1.5], "center": [0, 0.05, 0]}]},
            wheels(m),
            sounds(),
            {"name": "RotZ", "position": [0, -0.698, 0], "children": [
                {"name": "RotX", "position": r((0, PIVOT_X[1] + 0.698, PIVOT_X[2])),
                 "children": [motorcycle(m), rider(m)]}]},
        ]}


COMMON = dict(spring=22000, damper=2600, grip=1.4, centerOfMass=[0, -0.3, 0.0], exhaustSide=1,
              seatWidth=0.26, seatLength=0.5, seatY=0.22, tank=(0.3, 0.22, 0.46), bar=0.3,
              suit=(0.15, 0.17, 0.22, 1), helmet=(0.9, 0.9, 0.92, 1), rim=(0.7, 0.7, 0.72, 1))
BIKES = [
    dict(COMMON, name="MT1", top=16, pitch=1.0, volume=0.6, mass=170, color=(0.78, 0.1, 0.08, 1)),
    dict(COMMON, name="MT2", top=19, pitch=1.15, volume=0.65, mass=185, color=(0.1, 0.3, 0.75, 1),
         tank=(0.34, 0.24, 0.5), exhaustSide=-1, rim=(0.9, 0.75, 0.15, 1), helmet=(0.1, 0.3, 0.75, 1)),
    dict(COMMON, name="MT3", top=24, pitch=1.35, volume=0.7, mass=175, color=(0.95, 0.75, 0.05, 1),
         fairing=True, seatY=0.27, bar=0.24, grip=1.6, centerOfMass=[0, -0.32, 0.05],
         rim=(0.1, 0.1, 0.1, 1), helmet=(0.1, 0.1, 0.1, 1), suit=(0.95, 0.75, 0.05, 1)),
    dict(COMMON, name="BCM1", top=14, pitch=0.8, volume=0.8, mass=240, color=(0.12, 0.12, 0.14, 1),
         cruiser=True, seatY=0.14, seatWidth=0.34, seatLength=0.44, tank=(0.36, 0.2, 0.5), bar=0.38,
         spring=26000, damper=3200, centerOfMass=[0, -0.36, 0], rim=(0.85, 0.86, 0.9, 1),
         helmet=(0.35, 0.2, 0.12, 1), suit=(0.25, 0.18, 0.12, 1)),
    dict(COMMON, name="MT001Delivery", top=15, pitch=1.0, volume=0.6, mass=185, color=(0.92, 0.92, 0.9, 1),
         box=True, centerOfMass=[0, -0.28, -0.05], helmet=(0.82, 0.1, 0.08, 1), suit=(0.82, 0.1, 0.08, 1),
         stand=2.0, pay=25),
    dict(COMMON, name="Motorbike2Delivery", top=17, pitch=1.1, volume=0.65, mass=195, color=(0.1, 0.55, 0.25, 1),
         box=True, exhaustSide=-1, tank=(0.34, 0.24, 0.5), centerOfMass=[0, -0.28, -0.05],
         helmet=(0.1, 0.55, 0.25, 1), suit=(0.9, 0.9, 0.9, 1), stand=2.0, pay=25),
]


def write_templates(templates, out_dir, check):
    """Writes each template as <name>.json in out_dir, or with check only compares; returns the
    names of the files that differ."""
    stale = []
    for t in templates:
        path = os.path.join(out_dir, t["name"] + ".json")
        text = json.dumps(t, indent=1) + "\n"
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        if old == text:
            continue
        stale.append(os.path.relpath(path))
        if not check:
            with open(path, "w") as f:
                f.write(text)
    return stale


def finish(stale, check, generator):
    if check and stale:
        print("out of date (run python3 %s): %s" % (generator, ", ".join(stale)))
        sys.exit(1)


OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates", "vehicles")


def main():
    check = "--check" in sys.argv
    finish(write_templates([bike(m) for m in BIKES], OUT, check), check, "tools/make_motorbikes.py")


if __name__ == "__main__":
    main()
