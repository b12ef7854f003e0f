#!/usr/bin/env python3
"""Runs adiabat-sweep over random valid option sets and checks what holds for
every run: exit status 0 and nothing on standard error, one column count for
the whole table, every valid row finite with its mole fractions summing to 1
within 1e-9, every SVG parsing as XML with finite coordinates, the trace
written, and no temporary file left.

    random_sweeps.py COUNT PROGRAM [SEED]
"""
import csv
import io
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LIBRARY = ["METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE", "ETHANOL", "METHANOL", "E10", "E85", "M15"]
BLENDED = LIBRARY[:7]  # what a --blend mixes
FUEL_FILE = b"   8.0  17.044300.  2.20E-07\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n"
# Fuel file names whose cells a spreadsheet would take for formulas, or that
# are not UTF-8.
FUEL_FILE_NAMES = [b"heptane.trel", b"=1+2.trel", b"-x.trel", b"+x.trel", b"@x.trel", b"\tx.trel",
                   b"caf\xe9.trel", b"a,b\".trel"]
TEXT_COLUMNS = {"fuel", "mode", "dissociation", "valid", "notes"}
COORDINATES = {"x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height"}
NUMBER = re.compile(rb"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|[-+]?(?:inf|nan)\w*", re.I)


def number(rng, low, high, digits=6):
    return f"{rng.uniform(low, high):.{digits}g}"


def options(rng):
    """A random valid option set, and the files it names."""
    args, files = [], {}
    fuels = rng.sample(LIBRARY, rng.randint(0, 3))
    if fuels:
        args += ["--fuel", ",".join(fuels)]
    if not fuels or rng.random() < 0.3:
        for name in rng.sample(FUEL_FILE_NAMES, rng.randint(1, 2)):
            files[name] = FUEL_FILE
            args.append(b"--fuel-file=" + name)
    if rng.random() < 0.2:
        blended = rng.sample(BLENDED, rng.randint(1, 3))
        cuts = sorted(rng.sample(range(1, 100), len(blended) - 1))
        shares = [b - a for a, b in zip([0] + cuts, cuts + [100])]
        args += ["--blend", ",".join(f"{name}:{share}" for name, share in zip(blended, shares))]
    # The ratios as phi, or now and then as lambda (its values then name the ratio).
    ratio = "--lambda" if rng.random() < 0.2 else "--phi"
    if rng.random() < 0.5:
        start = rng.uniform(0.1, 2.5)
        step = rng.uniform(0.01, 0.5)
        count = rng.randint(1, 30)
        phis = None
        args += [ratio, f"{start:.4g}:{start + step * (count - 1):.4g}:{step:.4g}"]
    else:
        phis = sorted({f"{rng.uniform(0.05, 3.0):.3g}" for _ in range(rng.randint(1, 8))})
        args += [ratio, ",".join(phis)]
    # A study: up to two of the inputs with two or three values each.
    listed = rng.sample(["--pressure", "--temperature", "--compression-ratio", "--index", "--expansion-index",
                         "--residual", "--egr"], rng.choice([0, 0, 0, 1, 2]))

    def values(option, low, high):
        if option not in listed:
            return number(rng, low, high)
        return ",".join(number(rng, low, high) for _ in range(rng.randint(2, 3)))

    if rng.random() < 0.7 or "--pressure" in listed:
        args += ["--pressure", values("--pressure", 0.05, 200)]
    if rng.random() < 0.7 or "--temperature" in listed:
        args += ["--temperature", values("--temperature", 200, 900)]
    if rng.random() < 0.7 or "--compression-ratio" in listed:
        args += ["--compression-ratio", values("--compression-ratio", 1.5, 25)]
    isentropic = False
    if rng.random() < 0.5 or "--index" in listed:
        index = values("--index", 1.1, 1.5)
        # The isentrope alone, or beside the polytropes of a list.
        if rng.random() < 0.25:
            index = "isentropic" if "--index" not in listed else index + ",isentropic"
            isentropic = True
        args += ["--index", index]
    if rng.random() < 0.4:
        args += ["--mode", rng.choice(["volume", "pressure"])]
    if rng.random() < 0.5:
        args += ["--dissociation", rng.choice(["no", "yes", "both", "full", "all", "yes,full"])]
    cycle = rng.random() < 0.4
    if cycle:
        args.append("--cycle")
    # Burned gas in the charge: given fractions, or with the cycle the gas
    # exchange's, and the exhaust pressure of its pumping loop.
    automatic = cycle and "--residual" not in listed and rng.random() < 0.2
    if automatic:
        args += ["--residual", "auto"]
    elif rng.random() < 0.2 or "--residual" in listed:
        args += ["--residual", values("--residual", 0, 0.45)]
    if rng.random() < 0.15 or "--egr" in listed:
        args += ["--egr", values("--egr", 0, 0.45)]
    if cycle and rng.random() < 0.3:
        args += ["--exhaust-pressure", number(rng, 0.5, 3)]
    if rng.random() < 0.2 or "--expansion-index" in listed:
        args += ["--expansion-index", values("--expansion-index", 1.1, 1.5)]
    if rng.random() < 0.2:
        args.append("--frozen")
    to_file = rng.random() < 0.6
    if to_file:
        args += ["--csv", "table.csv"]
    if rng.random() < 0.5:
        args += ["--svg", rng.choice(["plot.svg", "-"] if to_file else ["plot.svg"])]
        if listed and rng.random() < 0.5:
            axes = ["phi" if ratio == "--phi" else "lambda", "P1_bar", "T1_K", "compression_ratio"]
            axes += [] if isentropic else ["index"]
            axes += [] if automatic else ["residual", "egr"]
            args += ["--x", rng.choice(axes)]
    if rng.random() < 0.4 and "-" not in args:
        args += ["--pv", rng.choice(["pv.svg", "-"] if to_file else ["pv.svg"])]
        if rng.random() < 0.4:
            args.append("--pv-log")
        if phis and rng.random() < 0.5:
            args += ["--pv-phi", ",".join(rng.sample(phis, rng.randint(1, min(3, len(phis)))))]
    if phis and rng.random() < 0.2:
        args += ["--trace", rng.choice(phis), "--trace-file", "trace.txt"]
    # The flame alone: no compression, which has no cycle.
    cycle = any(a in args for a in ("--cycle", "--expansion-index", "--frozen", "--pv"))
    if not cycle and rng.random() < 0.1:
        args += ["--compression-ratio", "1"]
    return [a if isinstance(a, bytes) else a.encode() for a in args], files


def check_table(text, where):
    rows = list(csv.reader(io.StringIO(text.decode("utf-8"))))
    assert rows, f"{where}: no table"
    header = rows[0]
    for i, row in enumerate(rows[1:], 2):
        assert len(row) == len(header), f"{where}: row {i} has {len(row)} columns, the header {len(header)}"
        cells = dict(zip(header, row))
        if cells["valid"] != "true":
            continue
        for name, cell in cells.items():
            if name in TEXT_COLUMNS or cell == "" or (name == "index" and cell == "isentropic"):
                continue
            assert math.isfinite(float(cell)), f"{where}: row {i}: {name} = {cell}"
        # x_OH to x_N are the full rows' only: empty on the others; x_burned_charge is the charge's.
        total = sum(float(cells[name]) for name in header
                    if name.startswith("x_") and name != "x_burned_charge" and cells[name] != "")
        assert abs(total - 1.0) <= 1e-9, f"{where}: row {i}: the mole fractions sum to {total!r}"
        assert cells["fuel"][:1] not in ("=", "+", "-", "@", "\t"), f"{where}: row {i}: fuel cell {cells['fuel']!r}"


def check_svg(data, where):
    root = ET.fromstring(data)
    for element in root.iter():
        for name, value in element.attrib.items():
            if name in COORDINATES or name in ("points", "d"):
                for token in NUMBER.findall(value.encode()):
                    assert math.isfinite(float(token)), f"{where}: <{element.tag} {name}=\"{value[:80]}\">"


def run_one(program, rng, index):
    args, files = options(rng)
    where = f"set {index}: " + " ".join(a.decode(errors="replace") for a in args)
    with tempfile.TemporaryDirectory(prefix="random-sweeps-") as folder:
        for name, data in files.items():
            with open(os.path.join(folder.encode(), name), "wb") as out:
                out.write(data)
        run = subprocess.run([program.encode()] + args, cwd=folder, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=600)
        assert run.returncode == 0, f"{where}: status {run.returncode}: {run.stderr.decode(errors='replace')}"
        assert run.stderr == b"", f"{where}: {run.stderr.decode(errors='replace')}"
        on_standard_output = b"-" in args
        table = os.path.join(folder, "table.csv")
        if os.path.exists(table):
            with open(table, "rb") as f:
                check_table(f.read(), where)
        else:
            check_table(run.stdout, where)
        for name in ("plot.svg", "pv.svg"):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                with open(path, "rb") as f:
                    check_svg(f.read(), f"{where}: {name}")
        if on_standard_output:
            check_svg(run.stdout, f"{where}: standard output")
        if b"--trace-file" in args:
            assert os.path.getsize(os.path.join(folder, "trace.txt")) > 0, f"{where}: no trace"
        left = [name for name in os.listdir(folder) if name.startswith(".adiabat-sweep-")]
        assert not left, f"{where}: temporaries left: {left}"


def main():
    count, program = int(sys.argv[1]), sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else random.SystemRandom().randrange(1 << 32)
    print(f"seed {seed}", flush=True)
    rng = random.Random(seed)
    failures = 0
    for index in range(count):
        try:
            run_one(program, rng, index)
        except (AssertionError, ValueError, ET.ParseError, UnicodeDecodeError) as error:
            failures += 1
            print(f"FAIL {error}", flush=True)
            if failures >= 10:
                break
        if (index + 1) % 500 == 0:
            print(f"{index + 1} option sets", flush=True)
    print(f"{count} option sets, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
