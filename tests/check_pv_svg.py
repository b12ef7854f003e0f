#!/usr/bin/env python3
"""Runs adiabat-sweep with --cycle, --csv and --pv and checks the P-V diagram:
it parses as XML; every chosen valid pass is one closed path whose corners are
the table's states (state 1 at V/V2 = r and P1, state 2 at 1 and P2, state 3
at V3/V2 and P3, state 4 at r and P4), each coordinate a linear map of the
value (of its logarithm with --pv-log); a chosen pass that is not valid is
named in the legend and not drawn. In a study the cycles are chosen by
every input, at most six by default, across the plot's axis.

    check_pv_svg.py PROGRAM
"""
import csv
import math
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"

CASES = [
    {"args": ["--fuel", "PETROL", "--pressure", "1", "--temperature", "300", "--compression-ratio", "8",
              "--phi", "0.6:1.4:0.1"], "phis": [0.6, 1.0, 1.4], "log": False},
    {"args": ["--fuel", "METHANE", "--mode", "pressure", "--phi", "0.8,1,1.2", "--pv-log"],
     "phis": [0.8, 1.0, 1.2], "log": True},
    {"args": ["--fuel", "PROPANE", "--phi", "0.9,1.1,3.5", "--pv-phi", "1.1,3.5", "--expansion-index", "1.3",
              "--dissociation", "yes"], "phis": [1.1, 3.5], "log": False},
    # Studies: by default across the axis at the ratio nearest 1; or as --pv-select names.
    {"args": ["--fuel", "PETROL", "--compression-ratio", "6:12:1", "--phi", "0.8,1,1.2", "--x", "compression_ratio"],
     "select": {"compression_ratio": [6, 9, 12], "phi": [1.0]}, "log": False,
     "legend": ["r 6, phi 1", "r 9, phi 1", "r 12, phi 1"]},
    # phi the axis by default: every ratio at the middle compression ratio.
    {"args": ["--fuel", "PETROL", "--compression-ratio", "6:12:1", "--phi", "0.8,1,1.2"],
     "select": {"compression_ratio": [9], "phi": [0.8, 1.0, 1.2]}, "log": False,
     "legend": ["phi 0.8", "phi 1", "phi 1.2"]},
    {"args": ["--fuel", "PETROL", "--temperature", "300,350", "--compression-ratio", "6,8", "--phi", "0.9,1",
              "--mode", "pressure", "--pv-select", "T1_K=350,compression_ratio=8"],
     "select": {"T1_K": [350], "compression_ratio": [8]}, "log": False, "legend": ["phi 0.9", "phi 1"]},
    {"args": ["--fuel", "PETROL", "--pressure", "1,2", "--phi", "0.9,1", "--pv-select", "phi=1"],
     "select": {"phi": [1.0]}, "log": False, "legend": ["P1 1 bar, phi 1", "P1 2 bar, phi 1"]},
    # The full products, their expansion on the full equilibrium: shifting, frozen, at constant pressure.
    {"args": ["--fuel", "PETROL", "--pressure", "1", "--temperature", "300", "--compression-ratio", "8",
              "--phi", "0.8,1,1.2", "--dissociation", "all"], "phis": [0.8, 1.0, 1.2], "log": False},
    {"args": ["--fuel", "METHANE", "--mode", "pressure", "--phi", "0.9,1.1", "--dissociation", "yes,full",
              "--frozen", "--pv-log"], "phis": [0.9, 1.1], "log": True},
]
PRODUCTS_LABELS = {"no": "without dissociation", "yes": "with dissociation", "full": "full equilibrium"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def linear(pairs, tolerance=0.02):
    """True when the second of each pair is a linear map of the first, to the
    0.01 the coordinates are written with."""
    if len(pairs) < 2:
        return True
    (a0, b0), (a1, b1) = min(pairs), max(pairs)
    if a1 == a0:
        return all(abs(b - b0) < tolerance for _, b in pairs)
    slope = (b1 - b0) / (a1 - a0)
    return all(abs(b0 + slope * (a - a0) - b) < tolerance for a, b in pairs)


def run_case(program, case, work):
    csv_path = os.path.join(work, "sweep.csv")
    pv_path = os.path.join(work, "pv.svg")
    args = [program] + case["args"] + ["--cycle", "--csv", csv_path, "--pv", pv_path]
    result = subprocess.run(args, capture_output=True, text=True, cwd=work)
    name = " ".join(case["args"])
    check(result.returncode == 0 and result.stdout == "" and result.stderr == "", name + ": run failed: " + result.stderr)
    with open(csv_path, newline="") as f:
        rows = list(csv.DictReader(f))
    root = ET.parse(pv_path).getroot()
    check(root.tag == SVG + "svg", name + ": root is not svg")
    cycles = [g for g in root.iter(SVG + "g") if (g.get("id") or "").startswith("cycle-")]
    select = case.get("select", {"phi": case.get("phis")})
    chosen = [r for r in rows if all(float(r[column]) in values for column, values in select.items())]
    valid = [r for r in chosen if r["valid"] == "true"]
    invalid = [r for r in chosen if r["valid"] != "true"]
    check(len(cycles) == len(valid), name + ": %d cycles drawn for %d valid chosen rows" % (len(cycles), len(valid)))
    legend = " ".join(t.text or "" for t in root.iter(SVG + "text"))
    entries = [t.text for g in root.iter(SVG + "g") if g.get("id") == "legend" for t in g.iter(SVG + "text")]
    for entry in case.get("legend", []):
        check(entry in entries, name + ": " + entry + " not in the legend %s" % entries)
    for setting in {r["dissociation"] for r in valid}:
        check(PRODUCTS_LABELS[setting] in legend, name + ": " + PRODUCTS_LABELS[setting] + " not in the legend")
    for r in invalid:
        check("phi %g" % float(r["phi"]) in legend and "not valid" in legend, name + ": invalid row not named")
    scale = (lambda v: math.log10(v)) if case["log"] else (lambda v: v)
    xs, ys = [], []
    for g, r in zip(cycles, valid):
        polygon = g.find(SVG + "polygon")
        check(polygon is not None, name + ": a cycle without its path")
        if polygon is None:
            continue
        points = [tuple(map(float, p.split(","))) for p in polygon.get("points").split()]
        ratio = float(r["V2_m3"]) and float(r["V3_m3"]) / float(r["V2_m3"])
        r_compression = float(r["compression_ratio"])
        p1 = float(r["P1_bar"])
        p2, p3, p4 = float(r["P2_bar"]), float(r["P3_bar"]), float(r["P4_bar"])
        # Corners: state 1 first, state 2 where the compression ends, state 3
        # after it, state 4 before the blow-down, state 1 again last.
        corners = {"1": points[0], "4": points[-2], "1 again": points[-1]}
        i2 = min(range(len(points)), key=lambda i: points[i][0])  # the smallest volume
        corners["2"] = points[i2]
        corners["3"] = points[i2 + 1]
        check(points[0] == points[-1], name + ": the path does not end at state 1")
        for label, (vol, pres) in [("1", (r_compression, p1)), ("2", (1.0, p2)), ("3", (ratio, p3)),
                                   ("4", (r_compression, p4))]:
            xs.append((scale(vol), corners[label][0]))
            ys.append((scale(pres), corners[label][1]))
        # Expansion: pressure falls all the way from state 3 to state 4.
        expansion = points[i2 + 1:-1]
        check(all(a[1] <= b[1] + 1e-9 for a, b in zip(expansion, expansion[1:])),
              name + ": the expansion's pressure rises somewhere")
        check(len(expansion) >= 40, name + ": fewer than 40 expansion states")
    check(linear(xs), name + ": x is not V/V2")
    check(linear(ys), name + ": y is not the pressure")


# Compression ratios at the edges of a double and a fuel's file name used
# twice: the diagram is written at once, every coordinate finite, at most 30
# ticks on an axis, every cycle drawn, no text beyond the canvas and every
# legend entry in a colour or style of its own.
AXIS_CASES = [
    {"args": ["--fuel", "PETROL", "--phi", "0.8,1,1.2", "--compression-ratio", "1.0000000000000002"]},
    {"args": ["--fuel", "PETROL", "--phi", "0.8,1,1.2", "--compression-ratio", "1.000000000000001"]},
    {"args": ["--fuel", "PETROL", "--phi", "1e-9", "--compression-ratio", "1.0000001", "--pv-log"]},
    {"args": ["--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1.7976931348623157e308"]},
    {"args": ["--fuel-file", "a/fuel.trel", "--fuel-file", "b/fuel.trel", "--phi", "0.9,1.1"], "cycles": 8},
    {"args": ["--fuel", "PETROL,METHANE,OCTANE", "--phi", "0.7,0.8,0.9,1,1.1,1.2", "--pv-log"], "cycles": 36},
    # A study's cycles at compression ratios far apart.
    {"args": ["--fuel", "PETROL", "--phi", "0.8,1", "--compression-ratio", "1.0000000000000002,8,1e300"],
     "cycles": 5},
    {"args": ["--fuel", "PETROL,METHANE", "--phi", "0.8,1,1.2", "--dissociation", "all"], "cycles": 18},
]
HEPTANE = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "heptane.trel")).read()


def run_axis_case(program, case, work):
    name = " ".join(case["args"])
    for folder in ("a", "b"):
        os.makedirs(os.path.join(work, folder), exist_ok=True)
        with open(os.path.join(work, folder, "fuel.trel"), "w") as f:
            f.write(HEPTANE)
    pv_path = os.path.join(work, "axis.svg")
    try:
        result = subprocess.run([program] + case["args"] + ["--cycle", "--csv", os.devnull, "--pv", pv_path],
                                capture_output=True, text=True, cwd=work, timeout=600)
    except subprocess.TimeoutExpired:
        check(False, name + ": did not end")
        return
    check(result.returncode == 0, name + ": run failed: " + result.stderr)
    if result.returncode != 0:
        return
    root = ET.parse(pv_path).getroot()
    numbers = []
    for element in root.iter():
        numbers += [element.get(a) for a in ("x", "y", "x1", "x2", "y1", "y2", "cx", "cy", "width", "height")
                    if element.get(a) is not None]
        if element.get("points"):
            numbers += element.get("points").replace(",", " ").split()
    check(all(math.isfinite(float(n)) for n in numbers), name + ": a coordinate not finite")
    for axes in (g for g in root.iter(SVG + "g") if (g.get("id") or "").startswith("axes")):
        texts = axes.findall(SVG + "text")
        check(len(texts) <= 62, name + ": %d tick labels" % len(texts))
    cycles = [g for g in root.iter(SVG + "g") if (g.get("id") or "").startswith("cycle-")]
    if "cycles" in case:
        check(len(cycles) == case["cycles"], name + ": %d cycles drawn" % len(cycles))
    legend = next(g for g in root.iter(SVG + "g") if g.get("id") == "legend")
    styles = [(l.get("stroke"), l.get("stroke-dasharray")) for l in legend.findall(SVG + "line")]
    check(len(styles) == len(set(styles)), name + ": legend entries alike: %s" % styles)
    labels = [t.text for g in root.iter(SVG + "g") if (g.get("id") or "").startswith("axes") for t in g.findall(SVG + "text")
              if t.get("font-weight") == "bold"]
    check(len(labels) == len(set(labels)), name + ": panels named alike: %s" % labels)
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from check_sweep_svg import check_canvas, failures as canvas_failures
    check_canvas(name, root)
    failures.extend(canvas_failures)
    del canvas_failures[:]


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        for case in CASES:
            run_case(program, case, work)
        for case in AXIS_CASES:
            run_axis_case(program, case, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
