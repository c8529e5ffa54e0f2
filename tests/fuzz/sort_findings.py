#!/usr/bin/env python3
"""Sorts the frames a draw_diff run kept (its log) into the kinds of difference docs/RELIABILITY.md
describes, by the calls left in each minimized frame and the size of its difference.
  python3 tests/fuzz/sort_findings.py build-fuzz/logs/draw_diff.log [--show KIND [N]]
Prints each kind with its count, the most pixels and the largest level any of its frames differ
by; --show prints N (3) of the frames of one kind."""
import re
import sys
from collections import defaultdict

FAR = 1e9  # a coordinate this far out is clipped by each driver in its own way


def frames(path):
    frame = None
    for line in open(path, errors="replace"):
        line = line.rstrip("\n")
        start = re.match(r"frame (\d+) of seed (\d+):", line)
        if start:
            if frame:
                yield frame
            frame = {"frame": int(start[1]), "seed": int(start[2]), "largest": 0, "tolerance": 0, "pixels": 0,
                     "apart": [], "calls": []}
            continue
        if frame is None:
            continue
        if line.startswith("draw_diff:"):
            yield frame
            frame = None
            continue
        difference = re.match(r"difference (\d+) \(tolerance (-?\d+)\) on (\d+) pixels", line)
        if difference:
            frame["largest"], frame["tolerance"], frame["pixels"] = map(int, difference.groups())
        elif line.startswith("  ("):
            frame["apart"].append(line.strip())
        elif line and not line.startswith("//"):
            frame["calls"].append(line)
    if frame:
        yield frame


def numbers(call):
    return [float.fromhex(v) if "0x" in v else float(v) for v in re.findall(r"-?0x[0-9a-f.]+p[-+]\d+|-?\d+\.?\d*", call)]


def kind(frame):
    names = {re.match(r"\w+", c)[0] for c in frame["calls"]}
    values = [abs(v) for c in frame["calls"] for v in numbers(c.split("(", 1)[1] if "(" in c else "")]
    if "DrawImageFrame" in names:
        sampling = "filtered" if frame["tolerance"] > 0 else "nearest"
        return f"image frame, {sampling}: a texel across a boundary or a quad's edge pixel"
    if any(v >= FAR for v in values):
        return "vertices 10^9 pixels or more beyond the frame"
    if "DrawLineSegment" in names:
        return "line"
    if names & {"FillRect", "FillOval"} and frame["largest"] <= 2:
        return "blend rounded one level apart"
    if "PlotPoint" in names:
        return "point"
    if "FillOval" in names:
        return "polygon edge pixel: oval"
    if "FillRect" in names:
        turned = names & {"SetDrawRotation", "SetDrawScale", "SetDrawHandle", "SetDrawOrigin"}
        return "polygon edge pixel: rectangle" + (" (rotated)" if "SetDrawRotation" in turned else " (not rotated)")
    return "other"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    kinds = defaultdict(list)
    for frame in frames(sys.argv[1]):
        kinds[kind(frame)].append(frame)
    if len(sys.argv) > 3 and sys.argv[2] == "--show":
        for frame in kinds.get(sys.argv[3], [])[: int(sys.argv[4]) if len(sys.argv) > 4 else 3]:
            print(f"frame {frame['frame']} of seed {frame['seed']}: {frame['largest']} levels on {frame['pixels']} pixels")
            print("\n".join(frame["apart"][:4] + frame["calls"]))
        return
    total = sum(len(f) for f in kinds.values())
    print(f"{total} frames")
    for name, found in sorted(kinds.items(), key=lambda k: -len(k[1])):
        pixels = sorted(f["pixels"] for f in found)
        print(f"{len(found):6}  {name}: pixels {pixels[0]} to {pixels[-1]} (median {pixels[len(pixels) // 2]}), "
              f"up to {max(f['largest'] for f in found)} levels")


main()
