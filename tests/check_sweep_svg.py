#!/usr/bin/env python3
"""Runs adiabat-sweep with --csv and --svg and checks that the plot parses as
XML and draws every series of the table: one group per quantity and
dissociation setting, a point per computed ratio in phi order, each point's
position a linear map of phi and of the value in the CSV. A fuel file named
with bytes that are not UTF-8, and extreme values, still give XML whose
coordinates are all finite.

    check_sweep_svg.py PROGRAM
"""
import csv
import math
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
SPECIES = ["CO2", "CO", "H2O", "H2", "O2", "N2"]

CASES = [
    {"args": ["--fuel", "PETROL", "--phi", "0.6:1.4:0.1"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "PETROL: 1.01325 bar, 373 K"},
    {"args": ["--fuel", "METHANE", "--mode", "pressure", "--dissociation", "yes", "--pressure", "2",
              "--phi", "1.2,0.8,4.5,1.0"],
     "settings": ["yes"], "middle": ("expansion", "expansion_ratio"), "title": "constant pressure"},
    {"args": ["--fuel", "OCTANE", "--dissociation", "no", "--phi", "1.1"],
     "settings": ["no"], "middle": ("P3", "P3_bar"), "title": "OCTANE: "},
    # Invalid rows: a rejected root at the richest ratio and a ratio too rich.
    {"args": ["--fuel", "METHANE", "--phi", "1,3.8,4,4.2"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "METHANE: "},
    # A title with the XML special characters, from the fuel file's name.
    {"args": ["--fuel-file", "<fuel & \"more\">.dat", "--phi", "0.9:1.1:0.1"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "<fuel & \"more\">.dat: ",
     "file": "     8    17 44300  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n"},
]

# Text that is not UTF-8 (from the fuel file's name) and extreme values: the
# plot still parses as XML, and every number in its attributes is finite.
EDGE_CASES = [
    {"args": [b"--fuel-file", b"fuel-\xff\xfe.dat", b"--phi", b"1"], "title": "fuel-\ufffd\ufffd.dat: ",
     "file": b"     8    17 44300  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n"},
    {"args": ["--fuel", "PETROL", "--phi", "5e-324"], "title": "PETROL: "},
    {"args": ["--fuel", "PETROL", "--pressure", "5e-324", "--phi", "1"], "title": "PETROL: "},
    {"args": ["--fuel", "PETROL", "--phi", "1.7976931348623157e308"], "title": "PETROL: "},
    {"args": ["--fuel", "METHANE", "--phi", "5e-324,1,1.7976931348623157e308"], "title": "METHANE: "},
    {"args": ["--fuel", "PETROL", "--compression-ratio", "1.7976931348623157e308", "--phi", "1"], "title": "PETROL: "},
    {"args": ["--fuel", "OCTANE", "--mode", "pressure", "--compression-ratio", "1e300", "--phi", "0.9,1"],
     "title": "OCTANE: "},
]
NUMBER_ATTRIBUTES = ["x", "y", "x1", "x2", "y1", "y2", "cx", "cy", "width", "height"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def series_points(group):
    points = []
    for element in group:
        if element.tag == SVG + "polyline":
            for pair in element.get("points").split():
                x, y = pair.split(",")
                points.append((float(x), float(y)))
        elif element.tag == SVG + "circle":
            points.append((float(element.get("cx")), float(element.get("cy"))))
    return points


def linear(pairs):
    """True when the second of each pair is a linear map of the first, to the
    0.01 the coordinates are written with."""
    if len(pairs) < 2:
        return True
    (a0, b0), (a1, b1) = min(pairs), max(pairs)
    if a1 == a0:
        return all(abs(b - b0) < 0.02 for _, b in pairs)
    slope = (b1 - b0) / (a1 - a0)
    return all(abs(b0 + slope * (a - a0) - b) < 0.02 for a, b in pairs)


def run_case(program, case, work):
    csv_path = os.path.join(work, "sweep.csv")
    svg_path = os.path.join(work, "sweep.svg")
    if "file" in case:
        with open(os.path.join(work, case["args"][1]), "w") as f:
            f.write(case["file"])
    result = subprocess.run([program] + case["args"] + ["--csv", csv_path, "--svg", svg_path],
                            capture_output=True, text=True, cwd=work)
    name = " ".join(case["args"])
    check(result.returncode == 0 and result.stdout == "" and result.stderr == "", name + ": run failed")
    with open(csv_path, newline="") as f:
        rows = list(csv.DictReader(f))
    root = ET.parse(svg_path).getroot()
    check(root.tag == SVG + "svg", name + ": root is not svg")
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    check(any(case["title"] in t for t in texts), name + ": no title with " + case["title"])
    for label in ["Equivalence ratio phi (-)", "End temperature T3 (K)", "Product mole fraction (-)"] + SPECIES:
        check(label in texts, name + ": no text " + label)

    groups = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    quantities = [("T3", "T3_K"), case["middle"]] + [(s, "x_" + s) for s in SPECIES]
    expected_ids = {q + "-" + s for q, _ in quantities for s in case["settings"]}
    series_ids = {i for i in groups if not i.startswith("panel-") and i != "legend"}
    check(series_ids == expected_ids, name + ": series %s, expected %s" % (sorted(series_ids), sorted(expected_ids)))

    for quantity, column in quantities:
        for setting in case["settings"]:
            group = groups.get(quantity + "-" + setting)
            if group is None:
                continue
            computed = sorted((float(r["phi"]), float(r[column])) for r in rows
                              if r["dissociation"] == setting and r["valid"] == "true" and r[column] != "")
            points = series_points(group)
            label = "%s: %s-%s" % (name, quantity, setting)
            check(len(points) == len(computed), label + ": %d points for %d rows" % (len(points), len(computed)))
            if len(points) != len(computed):
                continue
            check(all(p[0] < q[0] for p, q in zip(points, points[1:])), label + ": points not in phi order")
            check(linear([(c[0], p[0]) for c, p in zip(computed, points)]), label + ": x is not phi")
            check(linear([(c[1], p[1]) for c, p in zip(computed, points)]), label + ": y is not the value")


    # Every invalid row is marked by a cross in each panel, and only those.
    for setting in case["settings"]:
        invalid = sorted(float(r["phi"]) for r in rows if r["dissociation"] == setting and r["valid"] != "true")
        marks = [g for g in root.iter(SVG + "g") if g.get("class") == "invalid-" + setting]
        check(len(marks) == 3 * len(invalid),
              "%s: %d marks for %d invalid rows with dissociation %s" % (name, len(marks), len(invalid), setting))
        check(all(len(g.findall(SVG + "line")) == 2 for g in marks), name + ": a mark is not a cross")


def run_edge_case(program, case, work):
    name = " ".join(a if isinstance(a, str) else repr(a) for a in case["args"])
    if "file" in case:
        with open(os.path.join(os.fsencode(work), case["args"][1]), "wb") as f:
            f.write(case["file"])
    svg_path = os.path.join(work, "edge.svg")
    result = subprocess.run([program] + case["args"] + ["--csv", os.path.join(work, "edge.csv"), "--svg", svg_path],
                            capture_output=True, cwd=work)
    check(result.returncode == 0 and result.stderr == b"", name + ": run failed: " + repr(result.stderr))
    try:
        root = ET.parse(svg_path).getroot()
    except ET.ParseError as error:
        check(False, name + ": not XML: " + str(error))
        return
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    check(any(case["title"] in t for t in texts), name + ": no title with " + case["title"])
    numbers = []
    for element in root.iter():
        numbers += [element.get(a) for a in NUMBER_ATTRIBUTES if element.get(a) is not None]
        if element.get("points"):
            numbers += element.get("points").replace(",", " ").split()
    check(len(numbers) > 100, name + ": too few coordinates")
    for number in numbers:
        if not math.isfinite(float(number)):
            check(False, name + ": a coordinate " + number)
            break


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        for case in CASES:
            run_case(program, case, work)
        for case in EDGE_CASES:
            run_edge_case(program, case, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
