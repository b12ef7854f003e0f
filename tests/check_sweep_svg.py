#!/usr/bin/env python3
"""Runs adiabat-sweep with --csv and --svg and checks that the plot parses as
XML and draws every series of the table: one group per quantity,
dissociation setting and fuel, a point per computed ratio in phi order, each
point's position a linear map of phi and of the value in the CSV (of its
logarithm for the mole fractions, whose axis runs from 1e-5 to 1), with
markers up to 60 ratios. With several fuels (--fuel A,B or --fuel-file
twice) the series are numbered by fuel; with --cycle two panels more hold
the efficiency, the Otto efficiency and the IMEP, and where the full rows
have engine-out NO one more holds it (NO_ppm and NO_exhaust_ppm). Studies put another input
on the axis (its label under the last panel, each point's x a linear map of
it) and the inputs with several values besides it in series of their own
(a colour each, named in the legend), numbered fuel by fuel; against the
compression ratio at constant volume the Otto efficiency is one curve,
1 - r^-0.4 at every point. Those runs are skipped while the program refuses
their options. A fuel file named with bytes that
are not UTF-8, and extreme values, still give XML whose coordinates are all
finite.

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
MINOR_SPECIES = ["OH", "H", "O", "NO", "N"]  # the full rows' own
NOX_QUANTITIES = ["NO3", "NO-exhaust"]  # the NO panel's, full rows with the cycle
FRACTION_FLOOR = 1e-5  # the bottom of the mole fractions' log axis
MOST_MARKED_RATIOS = 60
FUEL_FILE = "   8.0  17.044300.  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n"

CASES = [
    {"args": ["--fuel", "PETROL", "--phi", "0.6:1.4:0.1"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "PETROL: 1.01325 bar, 373 K",
     "phi_labels": ["0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4"]},
    # Beyond 60 ratios: lines without markers; ticks every 0.2.
    {"args": ["--fuel", "OCTANE", "--phi", "0.5:2.5:0.025"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "OCTANE: ",
     "phi_labels": ["0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.4"]},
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
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "<fuel & \"more\"> (C",
     "file": FUEL_FILE},
    # A fuel file with oxygen atoms: its formula names them.
    {"args": ["--fuel-file", "ethanol.trel", "--phi", "0.9:1.1:0.1"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar"), "title": "ethanol (C2H6O): ",
     "file": "   2.0   6.026803.  2.20E-07       1.0\n-8.829E+03 1.295E+02-5.007E-02 8.561E-06\n"},
]

# Studies: another input on the axis (--x), phi's values series.
for mode in ["volume", "pressure"]:
    for option, values, column, label in [
            ("--compression-ratio", "6:12:1", "compression_ratio", "Compression ratio r (-)"),
            ("--temperature", "250:400:25", "T1_K", "Initial temperature T1 (K)"),
            ("--pressure", "0.5:2.5:0.5", "P1_bar", "Initial pressure P1 (bar)")]:
        CASES.append({"args": ["--fuel", "PETROL", option, values, "--phi", "0.8,1,1.2", "--cycle", "--mode", mode,
                               "--x", column],
                      "settings": ["no", "yes"], "cycle": True, "x": column, "axis_label": label,
                      "series": ["phi"], "legend": ["phi 0.8", "phi 1", "phi 1.2"],
                      "middle": ("P3", "P3_bar") if mode == "volume" else ("expansion", "expansion_ratio")})
CASES += [
    # By default the axis is phi when it has several values, else the input with the most.
    {"args": ["--fuel", "PETROL", "--compression-ratio", "6:12:1", "--phi", "0.8,1,1.2", "--cycle"],
     "settings": ["no", "yes"], "cycle": True, "series": ["compression_ratio"], "middle": ("P3", "P3_bar"),
     "legend": ["r 6", "r 9", "r 12"]},
    {"args": ["--fuel", "PETROL", "--compression-ratio", "6,8", "--temperature", "300:400:50", "--phi", "1"],
     "settings": ["no", "yes"], "x": "T1_K", "axis_label": "Initial temperature T1 (K)",
     "series": ["compression_ratio"], "middle": ("P3", "P3_bar"), "legend": ["r 6", "r 8"]},
    # Two series besides the axis, numbered in nesting order; invalid rows among them.
    {"args": ["--fuel", "METHANE", "--temperature", "300,400", "--compression-ratio", "6:10:2", "--phi", "1,4,4.5",
              "--x", "compression_ratio", "--dissociation", "yes"],
     "settings": ["yes"], "x": "compression_ratio", "axis_label": "Compression ratio r (-)",
     "series": ["T1_K", "phi"], "middle": ("P3", "P3_bar"),
     "legend": ["T1 300 K, phi 1", "T1 300 K, phi 4", "T1 300 K, phi 4.5", "T1 400 K, phi 1"]},
    # Two fuels and a series: a group per fuel and value.
    {"args": ["--fuel", "PETROL,METHANE", "--index", "1.25:1.35:0.05", "--pressure", "1,2", "--phi", "1",
              "--cycle", "--x", "index"], "fuels": ["PETROL", "METHANE"], "cycle": True,
     "settings": ["no", "yes"], "x": "index", "axis_label": "Compression index k (-)", "series": ["P1_bar"],
     "middle": ("P3", "P3_bar"),
     "legend": ["PETROL, P1 1 bar", "PETROL, P1 2 bar", "METHANE, P1 1 bar", "METHANE, P1 2 bar"]},
]

# The full products: a third setting, five more mole fractions on its rows.
FULL_CASES = [
    {"args": ["--fuel", "PETROL", "--phi", "0.6:1.4:0.1", "--dissociation", "all", "--cycle"],
     "fuels": ["PETROL"], "cycle": True, "settings": ["no", "yes", "full"], "middle": ("P3", "P3_bar")},
    {"args": ["--fuel", "PETROL,METHANE", "--phi", "0.8:1.2:0.1", "--dissociation", "yes,full", "--mode",
              "pressure"],
     "fuels": ["PETROL", "METHANE"], "settings": ["yes", "full"], "middle": ("expansion", "expansion_ratio")},
    # Full rows not valid: beyond the data, and too rich.
    {"args": ["--fuel", "METHANE", "--phi", "0.2,0.3,1,4.5", "--dissociation", "full,no", "--temperature", "2000",
              "--compression-ratio", "3", "--pressure", "50"],
     "fuels": ["METHANE"], "settings": ["no", "full"], "middle": ("P3", "P3_bar")},
    # Engine-out NO at three speeds: a series each, or speed on the axis.
    {"args": ["--fuel", "PETROL", "--phi", "0.8:1.2:0.1", "--dissociation", "full", "--cycle", "--rpm",
              "1500,3000,6000", "--compression-ratio", "10", "--x", "phi"],
     "fuels": ["PETROL"], "cycle": True, "settings": ["full"], "middle": ("P3", "P3_bar"), "series": ["rpm"],
     "legend": ["N 1500 rev/min", "N 6000 rev/min"]},
    {"args": ["--fuel", "METHANE", "--phi", "1", "--dissociation", "full", "--cycle", "--rpm", "1000:5000:1000",
              "--x", "rpm"],
     "fuels": ["METHANE"], "cycle": True, "settings": ["full"], "middle": ("P3", "P3_bar"),
     "x": "rpm", "axis_label": "Engine speed N (rev/min)"},
]

# Options the program may not know yet: skipped while it refuses them.
NEW_CASES = [
    {"args": ["--fuel", "PETROL,METHANE", "--phi", "0.6:1.4:0.1"], "fuels": ["PETROL", "METHANE"],
     "settings": ["no", "yes"], "middle": ("P3", "P3_bar")},
    {"args": ["--fuel-file", "first.dat", "--fuel-file", "second.dat", "--dissociation", "yes",
              "--mode", "pressure", "--phi", "0.9:1.1:0.1"],
     "files": ["first.dat", "second.dat"], "settings": ["yes"], "middle": ("expansion", "expansion_ratio")},
    {"args": ["--fuel", "PETROL", "--cycle", "--compression-ratio", "8", "--phi", "0.6:1.4:0.1"],
     "fuels": ["PETROL"], "cycle": True, "settings": ["no", "yes"], "middle": ("P3", "P3_bar")},
    # An alcohol, a named blend and a blend by its shares, each named in the legend.
    {"args": ["--fuel", "ETHANOL,E85", "--blend", "PETROL:70,ETHANOL:30", "--cycle", "--phi", "0.8:1.2:0.1"],
     "fuels": ["ETHANOL", "E85", "PETROL 70% + ETHANOL 30%"], "cycle": True, "settings": ["no", "yes"],
     "middle": ("P3", "P3_bar")},
    # Invalid rows, several fuels and the cycle together.
    {"args": ["--fuel", "METHANE,OCTANE", "--cycle", "--phi", "1,3.8,4,4.2"], "fuels": ["METHANE", "OCTANE"],
     "cycle": True, "settings": ["no", "yes"], "middle": ("P3", "P3_bar")},
]

# Text that is not UTF-8 (from the fuel file's name) and extreme values: the
# plot still parses as XML, and every number in its attributes is finite.
EDGE_CASES = [
    {"args": [b"--fuel-file", b"fuel-\xff\xfe.dat", b"--phi", b"1"], "title": "fuel-\ufffd\ufffd (C8H17)",
     "file": b"   8.0  17.044300.  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n"},
    {"args": ["--fuel", "PETROL", "--phi", "5e-324"], "title": "PETROL: "},
    {"args": ["--fuel", "PETROL", "--pressure", "5e-324", "--phi", "1"], "title": "PETROL: "},
    {"args": ["--fuel", "PETROL", "--phi", "1.7976931348623157e308"], "title": "PETROL: "},
    {"args": ["--fuel", "METHANE", "--phi", "5e-324,1,1.7976931348623157e308"], "title": "METHANE: "},
    {"args": ["--fuel", "PETROL", "--compression-ratio", "1.7976931348623157e308", "--phi", "1"], "title": "PETROL: "},
    {"args": ["--fuel", "OCTANE", "--mode", "pressure", "--compression-ratio", "1e300", "--phi", "0.9,1"],
     "title": "OCTANE: "},
    # Studies whose axis or series span the extremes, the Otto curve across them.
    {"args": ["--fuel", "PETROL", "--compression-ratio", "1.0000000000000002,1.7976931348623157e308", "--phi", "1",
              "--cycle"], "title": "PETROL: "},
    {"args": ["--fuel", "PETROL", "--pressure", "5e-324,1000", "--temperature", "100,2000", "--phi", "1e-9,1",
              "--x", "P1_bar", "--cycle"], "title": "PETROL: "},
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


def log_position(value):
    """Where a mole fraction lies on its axis: the logarithm, the values below
    the axis on its bottom edge, above 1 on its top."""
    return math.log10(min(max(value, FRACTION_FLOOR), 1.0))


def marker_centre(element):
    """The centre of a marker: a circle, a square (rect) or a triangle or diamond (polygon)."""
    if element.tag == SVG + "circle":
        return float(element.get("cx")), float(element.get("cy"))
    if element.tag == SVG + "rect":
        return (float(element.get("x")) + float(element.get("width")) / 2,
                float(element.get("y")) + float(element.get("height")) / 2)
    points = [tuple(map(float, p.split(","))) for p in element.get("points").split()]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2


def markers(group):
    return [marker_centre(c) for g in group.findall(SVG + "g") if g.get("class") == "markers" for c in g]


def title_text(root):
    group = next((g for g in root.iter(SVG + "g") if g.get("id") == "title"), None)
    return "" if group is None else " ".join(t.text or "" for t in group.findall(SVG + "text"))


def frame_bottom(panel):
    frame = panel.find(SVG + "rect")
    return float(frame.get("y")) + float(frame.get("height"))


def text_widths():
    """The advance widths the writer estimates text with, read from its source."""
    source = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plot", "font.cpp")).read()
    tables = {}
    for table in ("kRegularAdvance", "kBoldAdvance"):
        body = source[source.index(table):]
        body = body[body.index("{") + 1:body.index("}")]
        tables[table] = [int(v) for v in body.replace("\n", " ").split(",")]
    return tables["kRegularAdvance"], tables["kBoldAdvance"]


REGULAR, BOLD = text_widths()


def text_width(text, size, bold):
    advance = BOLD if bold else REGULAR
    width = 0.0
    for c in text:
        width += advance[ord(c) - 32] / 1000.0 if 32 <= ord(c) < 127 else 1.0
    return width * size


def check_canvas(name, root):
    """No text element beyond the canvas, its width estimated as the writer does."""
    box = [float(v) for v in root.get("viewBox").split()]
    canvas = box[2], box[3]
    inherited = {}

    def walk(element, size, bold, anchor):
        size = float(element.get("font-size", size))
        bold = element.get("font-weight", "bold" if bold else "normal") == "bold"
        anchor = element.get("text-anchor", anchor)
        if element.tag == SVG + "text" and element.get("transform") is None:
            width = text_width(element.text or "", size, bold)
            x, y = float(element.get("x")), float(element.get("y"))
            left = x - (width if anchor == "end" else width / 2 if anchor == "middle" else 0)
            check(left >= 0 and left + width <= canvas[0] and y - size >= 0 and y <= canvas[1],
                  "%s: text %r beyond the canvas" % (name, element.text))
        for child in element:
            walk(child, size, bold, anchor)

    walk(root, 12.0, False, "start")


def run_sweep(program, case, work):
    """The run's CSV rows and the plot's root, or None when the program does
    not know an option of the case yet."""
    csv_path = os.path.join(work, "sweep.csv")
    svg_path = os.path.join(work, "sweep.svg")
    for path in [case["args"][1]] if "file" in case else case.get("files", []):
        with open(os.path.join(work, path), "w") as f:
            f.write(case.get("file", FUEL_FILE))
    result = subprocess.run([program] + case["args"] + ["--csv", csv_path, "--svg", svg_path],
                            capture_output=True, text=True, cwd=work)
    name = " ".join(case["args"])
    if case in NEW_CASES and result.returncode == 2 and ("unknown option" in result.stderr
                                                          or "unknown fuel" in result.stderr):
        return None
    check(result.returncode == 0 and result.stdout == "" and result.stderr == "",
          name + ": run failed: " + result.stderr)
    if result.returncode != 0:
        return None
    with open(csv_path, newline="") as f:
        rows = list(csv.DictReader(f))
    if "files" in case and (not rows or "fuel" not in rows[0]):
        return None  # the last --fuel-file alone, as before several fuels
    return rows, ET.parse(svg_path).getroot()


def check_plot(name, case, rows, root):
    check(root.tag == SVG + "svg", name + ": root is not svg")
    check_canvas(name, root)
    texts = [t.text or "" for t in root.iter(SVG + "text")]
    if "title" in case:
        check(case["title"] in title_text(root), name + ": no title with " + case["title"])
    cycle = case.get("cycle", False)
    x_column = case.get("x", "phi")
    labels = [case.get("axis_label", "Equivalence ratio phi (-)"), "End temperature T3 (K)",
              "Product mole fraction (-)"]
    if cycle:
        labels += ["Exhaust temperature T4 (K)", "Efficiency (-)", "IMEP (bar)"]
    for label in labels:
        check(label in texts, name + ": no text " + label)

    # The fuels in the table's order, and the groups: a fuel and a value of
    # each series, the series' values in order. With more than one group the
    # series ids end in "-<n>", n the group's number.
    fuels = []
    for r in rows:
        if r.get("fuel") not in fuels:
            fuels.append(r.get("fuel"))
    check(len(fuels) == len(case.get("fuels", case.get("files", [None]))),
          name + ": %d fuels in the table" % len(fuels))
    series_columns = case.get("series", [])
    series_values = [sorted({float(r[c]) for r in rows}) for c in series_columns]
    groups = [(fuel,) for fuel in fuels]
    for values in series_values:
        groups = [g + (v,) for g in groups for v in values]
    several = len(groups) > 1

    def group_of(row):
        return (row.get("fuel"),) + tuple(float(row[c]) for c in series_columns)

    # A name too wide for the legend is cut there and kept whole in its <title>.
    legend = [t.text for g in root.iter(SVG + "g") if g.get("id") == "legend" for t in g.iter()
              if t.tag in (SVG + "text", SVG + "title")]
    for fuel in case.get("fuels", []) if len(fuels) > 1 else []:
        check(any(fuel in text for text in legend), name + ": " + fuel + " not in the legend")
    for entry in case.get("legend", []):
        check(entry in legend, name + ": " + entry + " not in the legend %s" % legend)

    def suffix(group):
        return "-%d" % (groups.index(group) + 1) if several else ""

    elements = {g.get("id"): g for g in root.iter(SVG + "g") if g.get("id")}
    full = "full" in case["settings"]
    species = SPECIES + (MINOR_SPECIES if full else [])
    quantities = [("T3", "T3_K", False), case["middle"] + (False,)] + [(s, "x_" + s, True) for s in species]
    if cycle:
        quantities += [("T4", "T4_K", False), ("efficiency", "efficiency", False), ("imep", "imep_bar", False)]
    nox = cycle and any(r.get("NO_exhaust_ppm") for r in rows)
    if nox:
        quantities += [("NO3", "NO_ppm", False), ("NO-exhaust", "NO_exhaust_ppm", False)]
        check("NO (ppm)" in texts, name + ": no text NO (ppm)")
    buckets = {(group, setting): [r for r in rows if group_of(r) == group and r["dissociation"] == setting]
               for group in groups for setting in case["settings"]}
    otto_curve = x_column == "compression_ratio" and "pressure" not in case["args"]
    # The five new species are drawn for the full rows only.
    expected_ids = {q + "-" + setting + suffix(group) for q, _, _ in quantities
                    for (group, setting), bucket in buckets.items()
                    if bucket and (setting == "full" or q not in MINOR_SPECIES + NOX_QUANTITIES)}
    if cycle:
        expected_ids |= {"air-standard"} if otto_curve else {"air-standard" + suffix(group) for group in groups}
    series_ids = {i for i in elements if not i.startswith("panel-") and i not in ("legend", "title")}
    check(series_ids == expected_ids, name + ": series %s, expected %s" % (sorted(series_ids), sorted(expected_ids)))
    marked = max(len(bucket) for bucket in buckets.values()) <= MOST_MARKED_RATIOS

    def check_series(label, group, computed, position):
        """The group's points against (phi, value) pairs; returns (value, y) pairs."""
        points = series_points(group)
        check(len(points) == len(computed), label + ": %d points for %d rows" % (len(points), len(computed)))
        if len(points) != len(computed):
            return []
        check(all(p[0] < q[0] for p, q in zip(points, points[1:])), label + ": points not in the axis's order")
        check(linear([(c[0], p[0]) for c, p in zip(computed, points)]), label + ": x is not " + x_column)
        check(linear([(position(c[1]), p[1]) for c, p in zip(computed, points)]), label + ": y is not the value")
        return [(position(c[1]), p[1]) for c, p in zip(computed, points)]

    # Every series of a panel on one axis, whatever its fuel and setting.
    colours = {}
    for quantity, column, log in quantities:
        position = log_position if log else float
        panel_pairs = []
        x_pairs = []  # (the axis's value, x), for the Otto curve
        for (group_key, setting), bucket in buckets.items():
            group = elements.get(quantity + "-" + setting + suffix(group_key))
            if group is None:
                continue
            colours.setdefault(group_key, set()).add(group.get("stroke"))
            computed = sorted((float(r[x_column]), float(r[column])) for r in bucket
                              if r["valid"] == "true" and r[column] != "")
            label = "%s: %s-%s%s" % (name, quantity, setting, suffix(group_key))
            pairs = check_series(label, group, computed, position)
            panel_pairs += pairs
            drawn = series_points(group)
            x_pairs += [(c[0], p[0]) for c, p in zip(computed, drawn)]
            check(markers(group) == (drawn if marked else []), label + ": markers not on every point")
        if quantity == "efficiency" and otto_curve:
            # One curve across the axis: 1 - r^-0.4, r read back from each point's x.
            group = elements.get("air-standard")
            points = series_points(group) if group is not None else []
            (r0, x0), (r1, x1) = min(x_pairs), max(x_pairs)
            check(len(points) > len({r for r, _ in x_pairs}) and abs(points[0][0] - x0) < 0.02
                  and abs(points[-1][0] - x1) < 0.02, name + ": the Otto curve does not span the axis")
            for x, y in points:
                r = r0 + (x - x0) * (r1 - r0) / (x1 - x0)
                panel_pairs.append((1 - r ** -0.4, y))
        elif quantity == "efficiency":
            # The air-standard value, once per value of the axis with a valid row, on the efficiency's axis.
            standard = "efficiency_air_standard" if "efficiency_air_standard" in rows[0] else "efficiency_otto"
            for group_key in groups:
                group = elements.get("air-standard" + suffix(group_key))
                if group is None:
                    continue
                # At constant pressure each setting has its own cut-off ratio: the first row's (without) counts.
                first = {}
                for r in rows:
                    if group_of(r) == group_key and r["valid"] == "true" and r[standard] != "":
                        first.setdefault(float(r[x_column]), float(r[standard]))
                computed = sorted(first.items())
                panel_pairs += check_series("%s: air-standard%s" % (name, suffix(group_key)), group, computed,
                                            float)
        check(linear(panel_pairs), "%s: %s: the series are not on one axis" % (name, quantity))
    if several:
        one_each = all(len(c) == 1 for c in colours.values())
        check(one_each and len(set.union(*colours.values())) == len(groups),
              name + ": not one colour per group: %s" % colours)

    # Every invalid row is marked by a cross in each panel, and only those.
    panels = [g for g in root.iter(SVG + "g") if (g.get("id") or "").startswith("panel-")]
    # With several fuels the mole fractions are a small panel per species.
    expected_panels = 2 + (len(species) if several else 1) + (3 if cycle else 0) + (1 if nox else 0)
    check(len(panels) == expected_panels, name + ": %d panels" % len(panels))
    if several:
        names = [t.text for p in panels for t in p.findall(SVG + "text") if t.get("class") == "panel-name"]
        check(names == species, name + ": small multiples named %s" % names)
    # Each products' line style is named in the legend.
    legend = [t.text for g in root.iter(SVG + "g") if g.get("id") == "legend" for t in g.iter(SVG + "text")]
    labels = {"no": "without dissociation", "yes": "with dissociation", "full": "full equilibrium"}
    for setting in case["settings"]:
        check(labels[setting] in legend, name + ": " + labels[setting] + " not in the legend")
    # The crosses in a strip of their own under each panel, never on its data.
    for panel in panels:
        strips = [r for r in panel.findall(SVG + "rect") if r.get("class") == "strip"]
        crosses = [float(line.get(a)) for g in panel.iter(SVG + "g") if (g.get("class") or "").startswith("invalid-")
                   for line in g.findall(SVG + "line") for a in ("y1", "y2")]
        if crosses:
            check(len(strips) == 1, name + ": no strip under " + panel.get("id"))
            if strips:
                top = float(strips[0].get("y"))
                check(top >= frame_bottom(panel) and all(top <= y <= top + float(strips[0].get("height"))
                                                         for y in crosses), name + ": a cross outside its strip")
    for setting in case["settings"]:
        invalid = sorted(float(r["phi"]) for r in rows if r["dissociation"] == setting and r["valid"] != "true")
        marks = [g for g in root.iter(SVG + "g") if g.get("class") == "invalid-" + setting]
        check(len(marks) == len(panels) * len(invalid),
              "%s: %d marks for %d invalid rows with dissociation %s" % (name, len(marks), len(invalid), setting))
        check(all(len(g.findall(SVG + "line")) == 2 for g in marks), name + ": a mark is not a cross")

    # The phi ticks labelled under the last panel only.
    if "phi_labels" in case:
        for panel in panels:
            below = [t.text for t in panel.findall(SVG + "text") if float(t.get("y")) > frame_bottom(panel) + 10]
            expected = case["phi_labels"] if panel is panels[-1] else []
            check(below == expected, "%s: %s phi labels %s" % (name, panel.get("id"), below))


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
    check(case["title"] in title_text(root), name + ": no title with " + case["title"])
    check_canvas(name, root)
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
        for case in CASES + FULL_CASES + NEW_CASES:
            run = run_sweep(program, case, work)
            if run is None:
                if case in NEW_CASES:
                    print("skipped (options not known yet): " + " ".join(case["args"]))
                continue
            check_plot(" ".join(case["args"]), case, *run)
        for case in EDGE_CASES:
            run_edge_case(program, case, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
