#!/usr/bin/env python3
"""The figures as a lecturer or a student uses them, run through adiabat-sweep:

  check_figures.py PROGRAM [memory]

- a slide's text at least 24 px high on its 1920 x 1080 canvas, a paper
  column's between 8 and 9 pt on its 85 mm, every text inside the canvas;
- 24 series (3 fuels x 2 products x 4 speeds against phi) each drawn in a
  style of its own, and no line style that the legend gives one meaning used
  for another;
- --plot's panels in their order, --plot-each's files one panel each;
- the P-V diagram: no line within 2 % of its frame, the air-standard cycle
  drawn (its state 2 at P1 r^1.4), the cm^3 axis the cylinder's volume;
- the T-s diagram: the isentropic expansion and the air-standard compression
  at one entropy;
- PNG and PDF outputs that open (the PNG decoded here, the PDF through
  pdftoppm when it is installed) with the SVG's size and its panels' frames;
- with "memory": a plot of 1,000,000 rows within 50 MB of memory (the
  child's peak resident set) and 2 MB of file.
"""
import math
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(program, args, work):
    result = subprocess.run([program] + args, capture_output=True, cwd=work)
    check(result.returncode == 0 and result.stderr == b"",
          " ".join(args) + ": status %d, %s" % (result.returncode, result.stderr.decode(errors="replace")))
    return result


def texts_with_sizes(root):
    """Every text element with its font size (px, inherited) and its weight."""
    found = []

    def walk(element, size):
        size = float(element.get("font-size", size))
        if element.tag == SVG + "text":
            found.append((element, size))
        for child in element:
            walk(child, size)

    walk(root, 12.0)
    return found


def panels(root):
    return [g for g in root.iter(SVG + "g") if (g.get("id") or "").startswith("panel-")]


def frame_of(panel):
    rect = next(r for r in panel.findall(SVG + "rect") if r.get("class") != "strip")
    x, y, w, h = (float(rect.get(a)) for a in ("x", "y", "width", "height"))
    return x, y, w, h


def check_text_sizes(program, work):
    run(program, ["--fuel", "PETROL", "--phi", "0.6:1.5:0.1", "--cycle", "--csv", os.devnull,
                  "--svg", "slide.svg", "--figure", "slide"], work)
    root = ET.parse(os.path.join(work, "slide.svg")).getroot()
    check(root.get("viewBox") == "0 0 1920.00 1080.00", "slide: viewBox %s" % root.get("viewBox"))
    sizes = [size for _, size in texts_with_sizes(root)]
    check(sizes and min(sizes) >= 24.0, "slide: text of %s px" % (min(sizes) if sizes else None))
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_sweep_svg
    check_sweep_svg.check_canvas("slide", root)
    run(program, ["--fuel", "PETROL", "--phi", "0.6:1.5:0.1", "--cycle", "--csv", os.devnull,
                  "--svg", "paper.svg", "--figure", "paper", "--plot", "T3_K,efficiency"], work)
    root = ET.parse(os.path.join(work, "paper.svg")).getroot()
    width_mm = float(root.get("width").rstrip("m"))
    check(abs(width_mm - 85.0) < 0.01, "paper: %s wide" % root.get("width"))
    units_per_mm = float(root.get("viewBox").split()[2]) / width_mm
    # The title may be larger; every other text 8 to 9 pt.
    title = next(g for g in root.iter(SVG + "g") if g.get("id") == "title")
    title_texts = set(title.iter(SVG + "text"))
    body = [size / units_per_mm / 25.4 * 72.0 for element, size in texts_with_sizes(root) if element not in title_texts]
    check(body and 8.0 <= min(body) and max(body) <= 9.0, "paper: text from %.2f to %.2f pt" % (min(body), max(body)))
    check_sweep_svg.check_canvas("paper", root)
    failures.extend(check_sweep_svg.failures)
    del check_sweep_svg.failures[:]


def series_style(group):
    """A series' look: its colour, its line's dash, its markers' shape and fill."""
    dash = next((e.get("stroke-dasharray") or "" for e in group if e.tag == SVG + "polyline"), "")
    marks = next((g for g in group.findall(SVG + "g") if g.get("class") == "markers"), None)
    shape = fill = ""
    if marks is not None and len(marks):
        first = marks[0]
        shape = first.tag[len(SVG):] + (str(len(first.get("points").split())) if first.get("points") else "")
        fill = "open" if marks.get("fill") == "white" else "filled"
    return group.get("stroke"), dash, shape, fill


def check_distinct_series(program, work):
    run(program, ["--fuel", "PETROL,METHANE,PROPANE", "--phi", "0.7:1.3:0.05", "--dissociation", "yes,full",
                  "--cycle", "--rpm", "1500,3000,4500,6000", "--x", "phi", "--csv", os.devnull,
                  "--svg", "series.svg"], work)
    root = ET.parse(os.path.join(work, "series.svg")).getroot()
    legend = next(g for g in root.iter(SVG + "g") if g.get("id") == "legend")
    # Each legend entry: its line's colour and dash, and the marker drawn on it.
    entries = []
    children = list(legend)
    for i, element in enumerate(children):
        if element.tag != SVG + "line":
            continue
        label = next((c for c in children[i + 1:] if c.tag == SVG + "text" or
                      (c.tag == SVG + "g" and not (c.get("class") or "").startswith("marker-"))), None)
        text = label.text if label is not None and label.tag == SVG + "text" else \
            next((t.text for t in label.iter(SVG + "text")), "") if label is not None else ""
        marker = ""
        if i + 1 < len(children) and children[i + 1].tag == SVG + "g" and \
                (children[i + 1].get("class") or "").startswith("marker-"):
            marker = children[i + 1].get("class")
        entries.append(((element.get("stroke"), element.get("stroke-dasharray") or "", marker), text))
    styles = [style for style, _ in entries]
    check(len(styles) == len(set(styles)), "24 series: legend entries alike: %s" % entries)
    groups = [text for (stroke, dash, marker), text in entries if text.startswith(("PETROL", "METHANE", "PROPANE"))]
    check(len(groups) == 12, "24 series: %d groups in the legend" % len(groups))
    dash_meaning = {dash: text for (stroke, dash, marker), text in entries if stroke == "black"}
    products_dash = {"with dissociation": None, "full equilibrium": None}
    for dash, text in dash_meaning.items():
        if text in products_dash:
            products_dash[text] = dash
    for panel in panels(root):
        series = [g for g in panel.iter(SVG + "g") if g.get("id") and g.get("id") != panel.get("id")]
        styles = {}
        for group in series:
            ident = group.get("id")
            if ident.startswith("air-standard"):
                continue
            style = series_style(group)
            check(style not in styles.values() or ident.startswith("NO"),
                  "24 series: %s drawn like %s" % (ident, [k for k, v in styles.items() if v == style]))
            styles[ident] = style
            # The dash means the products (or NO at state 3), as the legend says.
            setting = "full equilibrium" if "-full" in ident else "with dissociation"
            meaning = dash_meaning.get(style[1], "")
            expected = "NO at state 3" if ident.startswith("NO3") else setting
            check(meaning == expected, "24 series: %s dashed as the legend's %r" % (ident, meaning))
    count = len([g for g in panels(root)[0].iter(SVG + "g") if (g.get("id") or "").startswith("T3-")])
    check(count == 24, "24 series: %d T3 series" % count)


def check_panels(program, work):
    run(program, ["--fuel", "PETROL", "--phi", "0.6:1.5:0.1", "--cycle", "--csv", os.devnull, "--svg", "two.svg",
                  "--plot", "efficiency_relative, T3_K"], work)
    root = ET.parse(os.path.join(work, "two.svg")).getroot()
    names = [t.text for p in panels(root) for t in p.findall(SVG + "text") if t.get("transform")]
    check(names == ["Efficiency / air-standard efficiency (-)", "End temperature T3 (K)"], "--plot: panels %s" % names)
    os.mkdir(os.path.join(work, "each"))
    run(program, ["--fuel", "PETROL,METHANE", "--phi", "0.6:1.5:0.1", "--cycle", "--csv", os.devnull,
                  "--plot-each", "each", "--plot", "T3_K,x_CO,x_NO,efficiency", "--dissociation", "all"], work)
    files = sorted(os.listdir(os.path.join(work, "each")))
    check(files == ["T3_K.svg", "efficiency.svg", "x_CO.svg", "x_NO.svg"], "--plot-each: files %s" % files)
    for name in files:
        root = ET.parse(os.path.join(work, "each", name)).getroot()
        check(len(panels(root)) == 1, "--plot-each: %s has %d panels" % (name, len(panels(root))))


def axis_map(axes, horizontal):
    """The linear map from a coordinate to a value, from the tick labels of an axes group."""
    labels = []
    for t in axes.findall(SVG + "text"):
        anchor = t.get("text-anchor")
        try:
            value = float(t.text)
        except (TypeError, ValueError):
            continue
        if horizontal and anchor == "middle" and t.get("transform") is None:
            labels.append((float(t.get("x")), value))
        elif not horizontal and anchor == "end":
            labels.append((float(t.get("y")) - 4.0, value))
    (c0, v0), (c1, v1) = labels[0], labels[-1]
    return lambda c: v0 + (c - c0) * (v1 - v0) / (c1 - c0)


def polygon_points(element):
    return [tuple(map(float, p.split(","))) for p in element.get("points").split()]


def check_pv(program, work):
    run(program, ["--fuel", "PETROL", "--pressure", "1", "--temperature", "300", "--compression-ratio", "8",
                  "--phi", "0.8,1,1.2", "--cycle", "--csv", os.devnull, "--pv", "pv.svg", "--pv-volume", "cm3",
                  "--ts", "ts.svg"], work)
    root = ET.parse(os.path.join(work, "pv.svg")).getroot()
    axes = next(g for g in root.iter(SVG + "g") if g.get("id") == "axes")
    x, y, w, h = (float(axes.find(SVG + "rect").get(a)) for a in ("x", "y", "width", "height"))
    lines = [g for g in root.iter(SVG + "g") if (g.get("id") or "").startswith(("cycle-", "air-standard-"))]
    check(len([g for g in lines if g.get("id").startswith("air-standard")]) == 3, "P-V: not 3 air-standard cycles")
    for group in lines:
        for px, py in polygon_points(group.find(SVG + "polygon")):
            inside = 0.02 <= (px - x) / w <= 0.98 and 0.02 <= (py - y) / h <= 0.98
            check(inside, "P-V: %s has a point within 2 %% of the frame: %.2f, %.2f" % (group.get("id"), px, py))
    names = [t.text for t in axes.findall(SVG + "text")]
    check("Cylinder volume V (cm\u00b3)" in names, "P-V: no cm^3 axis: %s" % names)
    volume, pressure = axis_map(axes, True), axis_map(axes, False)
    # The cylinder: 86 mm bore and stroke, swept pi/4 8.6^2 8.6 cm^3; V1 = that r / (r - 1).
    swept = math.pi / 4 * 8.6 ** 3
    for group in lines:
        points = polygon_points(group.find(SVG + "polygon"))
        v1 = volume(points[0][0])
        check(abs(v1 - swept * 8 / 7) < 0.005 * swept, "P-V: %s state 1 at %.1f cm^3" % (group.get("id"), v1))
        if group.get("id").startswith("air-standard"):
            two = min(points, key=lambda p: p[0])
            p2 = pressure(two[1])
            check(abs(p2 - 8 ** 1.4) < 0.01 * 8 ** 1.4, "P-V: air-standard P2 %.2f bar, not P1 r^1.4" % p2)
    subtitle = [t.text for g in root.iter(SVG + "g") if g.get("id") == "title" for t in g.findall(SVG + "text")][-1]
    check("compression ratio 8" in subtitle, "P-V: subtitle %r" % subtitle)

    root = ET.parse(os.path.join(work, "ts.svg")).getroot()
    for group in root.iter(SVG + "g"):
        ident = group.get("id") or ""
        if not ident.startswith(("cycle-", "air-standard-")):
            continue
        points = polygon_points(group.find(SVG + "polygon"))
        if ident.startswith("cycle-"):
            # Isentropic expansion: state 3 to 4 at one entropy (the 40 points after the compression's 40).
            expansion = points[40:80]
            check(max(p[0] for p in expansion) - min(p[0] for p in expansion) < 0.5,
                  "T-s: %s expansion not at one entropy" % ident)
        else:
            check(abs(points[0][0] - points[1][0]) < 0.02, "T-s: %s compression not at one entropy" % ident)


def png_image(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA or RGB PNG."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "PNG: no signature")
    at, chunks, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks += body
        at += 12 + length
    width, height, depth, colour = header[:4]
    channels = {6: 4, 2: 3}[colour]
    raw = zlib.decompress(chunks)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for r in range(height):
        kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[i:i + channels][:3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def ppm_image(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(match.group(1)), int(match.group(2))
    pixels = data[match.end():]
    rows = [[tuple(pixels[(r * width + c) * 3:(r * width + c) * 3 + 3]) for c in range(width)] for r in range(height)]
    return width, height, rows


def dark(pixel):
    """Black or grey, as a line of one pixel drawn across two is; not the grid's light grey."""
    return sum(pixel) < 3 * 170


def check_frames(name, svg_root, image):
    """The image has the SVG's size and each panel's frame where the SVG puts it."""
    width, height, rows = image
    check((width, height) == (round(float(svg_root.get("width"))), round(float(svg_root.get("height")))),
          "%s: %dx%d, the SVG %sx%s" % (name, width, height, svg_root.get("width"), svg_root.get("height")))
    for panel in panels(svg_root):
        x, y, w, h = frame_of(panel)
        # The frame's left edge, a third of the way down, and its inside beside it.
        row = rows[int(y + h / 3)]
        edge = [row[c] for c in range(int(x) - 1, int(x) + 2)]
        check(any(dark(p) for p in edge), "%s: %s's frame not at x %.0f" % (name, panel.get("id"), x))
        check(not dark(rows[int(y + 3)][int(x + w - 6)]), "%s: %s's frame not empty inside" % (name, panel.get("id")))


def check_formats(program, work):
    args = ["--fuel", "PETROL", "--phi", "0.6:1.5:0.1", "--cycle", "--csv", os.devnull, "--plot",
            "T3_K,efficiency,imep_bar"]
    run(program, args + ["--svg", "f.svg"], work)
    svg_root = ET.parse(os.path.join(work, "f.svg")).getroot()
    result = subprocess.run([program] + args + ["--svg", "f.png"], capture_output=True, cwd=work)
    if result.returncode == 2 and b"needs cairo" in result.stderr:
        print("skipped (built without cairo): PNG and PDF")
        return
    check(result.returncode == 0, "PNG: %s" % result.stderr)
    check_frames("PNG", svg_root, png_image(open(os.path.join(work, "f.png"), "rb").read()))
    run(program, args + ["--svg", "f.pdf"], work)
    pdf = open(os.path.join(work, "f.pdf"), "rb").read()
    check(pdf.startswith(b"%PDF-"), "PDF: no header")
    if shutil.which("pdftoppm") is None:
        print("skipped (no pdftoppm): the PDF's pages")
        return
    ppm = subprocess.run(["pdftoppm", "-r", "96", "-singlefile", os.path.join(work, "f.pdf")], capture_output=True)
    check(ppm.returncode == 0, "pdftoppm: %s" % ppm.stderr)
    check_frames("PDF", svg_root, ppm_image(ppm.stdout))


def check_memory(program, work):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    result = subprocess.run([program, "--fuel", "PETROL", "--phi", "0.5:1.5:0.000002", "--cycle", "--csv",
                             os.devnull, "--svg", "million.svg"], capture_output=True, cwd=work)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss  # KB, the largest child's
    check(result.returncode == 0, "1,000,000 rows: %s" % result.stderr)
    check(peak > before, "1,000,000 rows: the peak resident set is that of an earlier run")
    size = os.path.getsize(os.path.join(work, "million.svg"))
    print("1,000,002 rows: peak resident set %.1f MB, plot %.2f MB" % (peak / 1024.0, size / 1048576.0))
    check(peak <= 50 * 1024, "1,000,000 rows: %.1f MB of memory" % (peak / 1024.0))
    check(size <= 2 * 1048576, "1,000,000 rows: a plot of %.2f MB" % (size / 1048576.0))
    ET.parse(os.path.join(work, "million.svg"))


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        if sys.argv[2:] == ["memory"]:
            check_memory(program, work)
        else:
            check_text_sizes(program, work)
            check_distinct_series(program, work)
            check_panels(program, work)
            check_pv(program, work)
            check_formats(program, work)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
