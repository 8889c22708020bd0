#!/usr/bin/env python3
"""Reads a staging map back as XML and checks that it is drawn to its own axes.

usage: map_check.py MAP.svg [--entry ADDRESS]

In every panel each bar lies where the addresses under the panel put it; the kernel's
panel is at kernel scale and holds every range of the kernel, the entry point's line
stands at ADDRESS; the headroom runs from the end of the highest range to the first
pool page above it or to the end of the installed RAM. Prints one line per fault and
exits 1 when there is any.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
PAGES = ("tag", "payload", "hand-over", "2nd bootloader", "stack")
faults = []


def fault(text):
    faults.append(text)


def size_of(text):
    mib = re.fullmatch(r"(\d+) MiB", text)
    return int(mib.group(1)) << 20 if mib else int(text, 16)


def bars(element):
    """(kind, start, size, x, width) of every bar with a title under `element`."""
    found = []
    for rect in element.iter(SVG + "rect"):
        title = rect.find(SVG + "title")
        if title is None:
            continue
        kind, start, size = re.fullmatch(r"(.*) (0x[0-9a-f]+)\+(\d+ MiB|0x[0-9a-f]+)", title.text).groups()
        found.append((kind, int(start, 16), size_of(size), float(rect.get("x")), float(rect.get("width"))))
    return found


def axis(panel, name):
    """The address-to-x function that the panel's tick names give."""
    ticks = [(int(t.text, 16), float(t.get("x"))) for t in panel.iter(SVG + "text")
             if t.get("class") == "tick" and t.text.startswith("0x")]
    if len(ticks) < 2:
        fault(f"{name}: fewer than two addresses under the panel")
        return None, ticks
    (a0, x0), (a1, x1) = ticks[0], ticks[-1]
    scale = (x1 - x0) / (a1 - a0)
    for address, x in ticks:
        if abs(x0 + (address - a0) * scale - x) > 0.5:
            fault(f"{name}: the tick {address:#x} is not where its neighbours put it")
    return (lambda address: x0 + (address - a0) * scale), ticks


def check_scale(panel, name):
    at, ticks = axis(panel, name)
    if at is None:
        return None, ticks
    for kind, start, size, x, width in bars(panel):
        right = max(at(start + size), at(start) + 2)
        if abs(at(start) - x) > 0.5 or abs(right - x - width) > 0.5:
            fault(f"{name}: {kind} {start:#x}+{size:#x} is drawn at x={x} width={width}, not where the axis puts it")
    return at, ticks


def check_kernel(panel, staging, entry):
    at, ticks = check_scale(panel, "kernel panel")
    ranges = [b for b in bars(panel) if b[0] != "overlap"]
    if not ranges or at is None:
        fault("kernel panel: no range")
        return
    low = min(b[1] for b in ranges)
    high = max(b[1] + b[2] for b in ranges)
    drawn = ticks[-1][0] - ticks[0][0]
    if drawn > 2 * (high - low) + 1024:
        fault(f"kernel panel: {drawn:#x} bytes across for a kernel of {high - low:#x}: not at kernel scale")
    kernel = [b for b in bars(staging) if b[0] == "kernel"]
    if not kernel or (kernel[0][1], kernel[0][1] + kernel[0][2]) != (low, high):
        fault("the staging panel's kernel is not the span of the kernel panel's ranges")
    if entry is not None:
        lines = [float(line.get("x1")) for line in panel.iter(SVG + "line") if line.get("class") == "marker"]
        if len(lines) != 1 or abs(lines[0] - at(entry)) > 0.5:
            fault(f"kernel panel: the entry's line is not at {entry:#x}")


def check_headroom(staging, overview):
    found = bars(staging)
    headroom = [b for b in found if b[0] == "headroom"]
    if not headroom:
        return
    _, start, size, _, _ = headroom[0]
    top = max(b[1] + b[2] for b in found if b[0] in ("kernel", "image"))
    ram = [b for b in bars(overview) if b[0] == "installed RAM"][0]
    above = [b[1] for b in found if b[0] in PAGES and b[1] >= top]
    end = min(above + [ram[1] + ram[2]])
    if (start, start + size) != (top, end):
        fault(f"headroom {start:#x}-{start + size:#x}, expected {top:#x}-{end:#x}")


def main():
    path = sys.argv[1]
    entry = int(sys.argv[3], 16) if len(sys.argv) > 3 and sys.argv[2] == "--entry" else None
    panels = {g.get("class").split()[1]: g for g in ElementTree.parse(path).getroot().iter(SVG + "g")
              if g.get("class", "").startswith("panel ")}
    for name in ("overview", "staging", "kernel"):
        if name not in panels:
            fault(f"no {name} panel")
    if not faults:
        check_scale(panels["overview"], "overview")
        check_scale(panels["staging"], "staging panel")
        check_kernel(panels["kernel"], panels["staging"], entry)
        check_headroom(panels["staging"], panels["overview"])
    for text in faults:
        print(f"{path}: {text}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
