#!/usr/bin/env python3
"""The game is deterministic: the same replay played twice gives byte-identical scene dumps and
save files.

    same_replay_twice.py PROGRAM REPLAY WORKDIR [MIDWAY]

Each run is a separate process on a fresh data directory, headless (fixed frame time), at the
same clock and random seed, and stops one second after the replay's last event; with MIDWAY a
second pair of runs stops that many seconds before the last event, in the middle of the ride,
while the delivery tour (made from random numbers) is on screen. All runs go side by side. Besides the comparison,
the replay must still do what it was recorded for (the delivery motorbike ridden up the avenue
on a tour): otherwise the game has changed under it, the comparison proves little, and it must be
recorded again (see REPLAY's first lines).
"""
import json
import os
import shutil
import subprocess
import sys

NOW = "2026-03-10 12:00:00"
SEED = "20260310"
FRAME_RATE = 60  # the program's headless frame time is 1/60 s


def last_event_time(replay):
    last = 0.0
    with open(replay) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                last = max(last, float(line.split()[0]))
    return last


def first_difference(a, b, path="$"):
    """The JSON path and the two values of the first difference of two documents, or None."""
    if type(a) is not type(b):
        return path, a, b
    if isinstance(a, dict):
        for key in list(a) + [k for k in b if k not in a]:
            if key not in a or key not in b:
                return f"{path}.{key}", a.get(key, "<absent>"), b.get(key, "<absent>")
            d = first_difference(a[key], b[key], f"{path}.{key}")
            if d:
                return d
        return None
    if isinstance(a, list):
        for i, (x, y) in enumerate(zip(a, b)):
            label = x.get("name", i) if isinstance(x, dict) else i
            d = first_difference(x, y, f"{path}[{label}]")
            if d:
                return d
        return None if len(a) == len(b) else (f"{path}.length", len(a), len(b))
    return None if a == b else (path, a, b)


def find_object(objects, name):
    for o in objects:
        if o["name"] == name:
            return o
        found = find_object(o.get("children", []), name)
        if found:
            return found
    return None


def start(program, replay, folder, frames):
    os.makedirs(os.path.join(folder, "data"))
    command = [program, "--headless", "--frames", str(frames), "--now", NOW, "--seed", SEED, "--replay", replay,
               "--data-dir", os.path.join(folder, "data"), "--dump-scene", os.path.join(folder, "scene.json")]
    log = open(os.path.join(folder, "log.txt"), "w")
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT), log


def compare(work, stop):
    """Prints how the two runs stopped at `stop` differ; True when they do not."""
    same = True
    for f in ["scene.json", os.path.join("data", "Dados.qz")]:
        one, two = (open(os.path.join(work, f"{stop}{n}", f), "rb").read() for n in (1, 2))
        if one == two:
            continue
        print(f"{stop}: the two runs wrote different {f} ({len(one)} and {len(two)} bytes)")
        if f.endswith(".json"):
            d = first_difference(json.loads(one), json.loads(two))
            if d:
                print(f"first difference at {d[0]}: {json.dumps(d[1])[:200]} against {json.dumps(d[2])[:200]}")
        same = False
    return same


def main():
    program, replay, work = sys.argv[1:4]
    last = last_event_time(replay)
    stops = {"end": int((last + 1) * FRAME_RATE)}
    if len(sys.argv) > 4:
        stops["midway"] = int((last - float(sys.argv[4])) * FRAME_RATE)
    shutil.rmtree(work, ignore_errors=True)
    runs = [(f"{stop}{n}",) + start(program, replay, os.path.join(work, f"{stop}{n}"), frames)
            for stop, frames in stops.items() for n in (1, 2)]
    failed = False
    for name, process, log in runs:
        if process.wait() != 0:
            log.close()
            print(f"{name}: the program exited with {process.returncode}:\n" + open(log.name).read())
            failed = True
    if failed:
        return 1
    for stop in stops:
        failed = not compare(work, stop) or failed

    end = json.load(open(os.path.join(work, "end1", "scene.json")))
    bike = find_object(end["objects"], "MT001Delivery")
    if end["scene"] != "System" or not bike or bike["position"][2] < 49:
        print(f"the replay no longer ends with the delivery motorbike ridden up the avenue (scene "
              f"\"{end['scene']}\", bike at {bike and bike['position']}): the game changed under it; record it "
              f"again as its first lines say")
        failed = True
    if "midway" in stops:
        midway = json.load(open(os.path.join(work, "midway1", "scene.json")))
        if not find_object(midway["objects"], "DeliveryPanel"):
            print("midway through the replay no delivery tour is on screen: the game changed under it; record it "
                  "again as its first lines say")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
