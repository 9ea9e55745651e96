#!/usr/bin/env python3
"""The game is deterministic: the same replay played twice gives byte-identical scene dumps and
save files.

    same_replay_twice.py PROGRAM REPLAY WORKDIR

Each run is a separate process on a fresh data directory, headless (fixed frame time), at the
same clock and random seed, and stops one second after the replay's last event. The two runs go
side by side. Besides the comparison, the end of the replay must still be what it was recorded
for (the delivery motorbike ridden up the avenue): otherwise the game has changed under the
replay, which then proves little, and it must be recorded again (see REPLAY's first lines).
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


def main():
    program, replay, work = sys.argv[1:4]
    frames = str(int((last_event_time(replay) + 1) * FRAME_RATE))
    shutil.rmtree(work, ignore_errors=True)
    runs = []
    for n in (1, 2):
        folder = os.path.join(work, f"run{n}")
        os.makedirs(os.path.join(folder, "data"))
        command = [program, "--headless", "--frames", frames, "--now", NOW, "--seed", SEED, "--replay", replay,
                   "--data-dir", os.path.join(folder, "data"), "--dump-scene", os.path.join(folder, "scene.json")]
        log = open(os.path.join(folder, "log.txt"), "w")
        runs.append((folder, subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT), log))
    failed = False
    for folder, process, log in runs:
        if process.wait() != 0:
            log.close()
            print(f"{folder}: the program exited with {process.returncode}:\n" + open(log.name).read())
            failed = True
    if failed:
        return 1

    files = ["scene.json", os.path.join("data", "Dados.qz")]
    for f in files:
        one, two = (open(os.path.join(work, run, f), "rb").read() for run in ("run1", "run2"))
        if one == two:
            continue
        print(f"the two runs wrote different {f} ({len(one)} and {len(two)} bytes)")
        if f.endswith(".json"):
            d = first_difference(json.loads(one), json.loads(two))
            if d:
                print(f"first difference at {d[0]}: {json.dumps(d[1])[:200]} against {json.dumps(d[2])[:200]}")
        failed = True

    scene = json.load(open(os.path.join(work, "run1", "scene.json")))
    bike = find_object(scene["objects"], "MT001Delivery")
    if scene["scene"] != "System" or not bike or bike["position"][2] < 49:
        print(f"the replay no longer ends with the delivery motorbike ridden up the avenue (scene "
              f"\"{scene['scene']}\", bike at {bike and bike['position']}): the game changed under it; record it "
              f"again as its first lines say")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
