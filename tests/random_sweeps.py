#!/usr/bin/env python3
"""Runs adiabat-sweep over random valid option sets and checks what holds for
every run: exit status 0 and nothing on standard error, one column count for
the whole table, every SVG parsing as XML with finite coordinates, the trace
written, and no temporary file left; and for every valid row: its cells
finite, its mole fractions summing to 1 within 1e-9, each element of the
charge in its products (with burned gas in the charge, the fuel's carbon to
hydrogen), 0 < T4 < T3, an efficiency above 0 and below the air-standard
cycle's, and 0 <= NO_exhaust_ppm <= NO_ppm (the last two unless the row's
notes say why). Each set runs on a random number of threads (--jobs), and on
more than one its status, standard output and error and every file are
those of the same set on one thread.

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


# The inputs a selection names, by option.
INPUT_NAMES = {"--pressure": "P1_bar", "--temperature": "T1_K", "--compression-ratio": "compression_ratio",
               "--index": "index", "--expansion-index": "expansion_index", "--residual": "residual",
               "--egr": "egr", "--rpm": "rpm"}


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
    # The products and the cycle first: several engine speeds need full rows
    # with an isentropic shifting cycle.
    dissociation = rng.choice(["no", "yes", "both", "full", "all", "yes,full"]) if rng.random() < 0.5 else "both"
    cycle = rng.random() < 0.4
    frozen = rng.random() < 0.2
    pv = rng.random() < 0.4
    # A study: up to two of the inputs with two or three values each.
    inputs = ["--pressure", "--temperature", "--compression-ratio", "--index", "--expansion-index", "--residual",
              "--egr"]
    speeds = "full" in dissociation or dissociation == "all"
    if speeds and (cycle or pv) and not frozen:
        inputs += ["--rpm", "--rpm", "--rpm"]
    listed = set(rng.sample(inputs, rng.choice([0, 0, 0, 1, 2])))
    if "--rpm" in inputs and rng.random() < 0.4:
        listed.add("--rpm")
    if "--expansion-index" in listed:
        listed.discard("--rpm")
    cycle = cycle or "--rpm" in listed
    chosen = {}  # the values given, by option, for the selections

    def values(option, low, high):
        if option not in listed:
            chosen[option] = [number(rng, low, high)]
        elif option == "--rpm" and rng.random() < 0.3:
            start = rng.uniform(low, high / 2)
            step = rng.uniform(1, high / 4)
            count = rng.randint(2, 4)
            chosen[option] = []
            return f"{start:.6g}:{min(start + step * (count - 1), high):.6g}:{step:.6g}"
        else:
            chosen[option] = [number(rng, low, high) for _ in range(rng.randint(2, 3))]
        return ",".join(chosen[option])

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
            if "--index" not in listed:
                chosen["--index"] = []
            isentropic = True
        args += ["--index", index]
    if rng.random() < 0.4:
        args += ["--mode", rng.choice(["volume", "pressure"])]
    if dissociation != "both" or rng.random() < 0.2:
        args += ["--dissociation", dissociation]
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
    if (rng.random() < 0.2 and "--rpm" not in listed) or "--expansion-index" in listed:
        args += ["--expansion-index", values("--expansion-index", 1.1, 1.5)]
    if frozen:
        args.append("--frozen")
    if rng.random() < 0.3 or "--rpm" in listed:
        args += ["--rpm", values("--rpm", 1, 30000)]
    # The engine's lengths, mm: the rod longer than half the stroke.
    stroke = rng.uniform(1, 4000) if rng.random() < 0.5 else 86.0
    if rng.random() < 0.2:
        args += ["--bore", number(rng, 1, 1000)]
    if rng.random() < 0.2 or stroke != 86.0:
        args += ["--stroke", f"{stroke:.6g}"]
    if rng.random() < 0.2 or stroke > 290:
        args += ["--rod", f"{max(min(stroke / 2 * rng.uniform(1.01, 5), 10000), 1):.6g}"]
    if rng.random() < 0.2:
        args += ["--max-rows", str(rng.choice([200000, 10000000, 10**15]))]
    if rng.random() < 0.2:
        args.append("--quiet")

    def selection():
        """NAME=VALUE,... of the values given."""
        names = [option for option in chosen if chosen[option]]
        picked = rng.sample(names, rng.randint(1, len(names))) if names else []
        return ",".join(f"{INPUT_NAMES[o]}={v}" for o in picked for v in rng.sample(chosen[o], 1))
    to_file = rng.random() < 0.6
    if to_file:
        args += ["--csv", "table.csv"]
    axes = ["phi" if ratio == "--phi" else "lambda", "P1_bar", "T1_K", "compression_ratio"]
    axes += [] if isentropic else ["index"]
    axes += [] if automatic else ["residual", "egr"]
    axes += [INPUT_NAMES[o] for o in ("--expansion-index", "--rpm") if o in listed]
    svg = rng.random() < 0.5
    if svg:
        args += ["--svg", rng.choice(["plot.svg", "-"] if to_file else ["plot.svg"])]
    if pv and "-" not in args:
        args += ["--pv", rng.choice(["pv.svg", "-"] if to_file else ["pv.svg"])]
        if rng.random() < 0.4:
            args.append("--pv-log")
        if phis and rng.random() < 0.5:
            args += ["--pv-phi", ",".join(rng.sample(phis, rng.randint(1, min(3, len(phis)))))]
        picked = selection()
        if rng.random() < 0.3 and picked:
            args += ["--pv-select", picked]
    if (svg or (pv and "--pv" in args)) and listed and rng.random() < 0.5:
        args += ["--x", "rpm" if "--rpm" in listed and rng.random() < 0.5 else rng.choice(axes)]
    if phis and rng.random() < 0.2:
        args += ["--trace", rng.choice(phis), "--trace-file", "trace.txt"]
        picked = selection()
        if rng.random() < 0.4 and picked:
            args += ["--trace-select", picked]
    # The flame alone: no compression, which has no cycle.
    cycle = any(a in args for a in ("--cycle", "--expansion-index", "--frozen", "--pv"))
    selected = any(isinstance(a, str) and "compression_ratio=" in a for a in args)
    if not cycle and not selected and rng.random() < 0.1:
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
        check_physics(cells, f"{where}: row {i}")


# Atoms of each element in a kmol of each product species.
SPECIES_ATOMS = {"x_CO2": {"C": 1, "O": 2}, "x_CO": {"C": 1, "O": 1}, "x_H2O": {"H": 2, "O": 1},
                 "x_H2": {"H": 2}, "x_O2": {"O": 2}, "x_N2": {"N": 2}, "x_OH": {"O": 1, "H": 1},
                 "x_H": {"H": 1}, "x_O": {"O": 1}, "x_NO": {"N": 1, "O": 1}, "x_N": {"N": 1}}
# The air as the charge holds it: 3.76 kmol of N2 per kmol of O2, and 4.76 of
# air (the six-species model's charge, single precision: 5e-8 apart).
N2_PER_O2 = 3.759999990463257
AIR_PER_O2 = {"no": 4.760000228881836, "yes": 4.760000228881836, "full": 1.0 + N2_PER_O2}


def check_physics(cells, where):
    """What a valid row's figures must satisfy, whatever the model computed."""
    def value(name):
        return float(cells[name]) if cells.get(name, "") != "" else None
    # Each element of the fresh charge (1 kmol of fuel and its air) is in the
    # products; burned gas in the charge (the same mixture's, burned) adds to
    # every element in the fresh charge's proportions.
    n_charge, n_products = value("n_charge_kmol"), value("n_products_kmol")
    burned = value("x_burned_charge") or 0.0
    oxygen = (n_charge * (1.0 - burned) - 1.0) / AIR_PER_O2[cells["dissociation"]]
    charge = {"C": value("fuel_C"), "H": value("fuel_H"), "O": value("fuel_O") + 2 * oxygen,
              "N": 2 * N2_PER_O2 * oxygen}
    products = dict.fromkeys(charge, 0.0)
    for column, atoms in SPECIES_ATOMS.items():
        x = value(column)
        for element, count in atoms.items():
            products[element] += count * n_products * (x or 0.0)
    scale = products["N"] / charge["N"] if burned > 0.0 else 1.0
    tolerance = 1e-9 if burned > 0.0 else 1e-12
    for element, amount in charge.items():
        assert abs(products[element] - scale * amount) <= tolerance * max(scale * amount, 1.0), \
            f"{where}: {element}: {products[element]!r} kmol in the products, {scale * amount!r} in the charge"
    notes = cells["notes"]
    T3, T4 = value("T3_K"), value("T4_K")
    if T4 is not None:
        assert 0 < T4 < T3, f"{where}: T4 {T4} against T3 {T3}"
    efficiency, air_standard = value("efficiency"), value("efficiency_air_standard")
    if efficiency is not None:
        assert efficiency > 0, f"{where}: efficiency {efficiency}"
        assert efficiency < air_standard or notes, \
            f"{where}: efficiency {efficiency} at or above the air standard's {air_standard}, no note"
    exhaust, state3 = value("NO_exhaust_ppm"), value("NO_ppm")
    if exhaust is not None:
        assert exhaust >= 0, f"{where}: NO_exhaust_ppm {exhaust}"
        assert exhaust <= state3 or notes, f"{where}: NO_exhaust_ppm {exhaust} above NO_ppm {state3}, no note"


def check_svg(data, where):
    root = ET.fromstring(data)
    for element in root.iter():
        for name, value in element.attrib.items():
            if name in COORDINATES or name in ("points", "d"):
                for token in NUMBER.findall(value.encode()):
                    assert math.isfinite(float(token)), f"{where}: <{element.tag} {name}=\"{value[:80]}\">"


def outputs(program, args, files):
    """A run in a folder of its own: its status, standard output and error,
    and every file it left, by name."""
    with tempfile.TemporaryDirectory(prefix="random-sweeps-") as folder:
        for name, data in files.items():
            with open(os.path.join(folder.encode(), name), "wb") as out:
                out.write(data)
        run = subprocess.run([program.encode()] + args, cwd=folder, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=600)
        left = {}
        for name in os.listdir(folder.encode()):
            with open(os.path.join(folder.encode(), name), "rb") as f:
                left[name] = f.read()
        return run.returncode, run.stdout, run.stderr, left


def run_one(program, rng, index):
    args, files = options(rng)
    # On a random number of threads; the same bytes as on one.
    jobs = rng.choice([1, 2, 3, 4, 8, 32])
    args += [b"--jobs", str(jobs).encode()]
    where = f"set {index}: " + " ".join(a.decode(errors="replace") for a in args)
    one = outputs(program, args[:-1] + [b"1"], files) if jobs != 1 else None
    with tempfile.TemporaryDirectory(prefix="random-sweeps-") as folder:
        for name, data in files.items():
            with open(os.path.join(folder.encode(), name), "wb") as out:
                out.write(data)
        run = subprocess.run([program.encode()] + args, cwd=folder, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=600)
        if one:
            for what, a, b in zip(("the status", "standard output", "standard error"),
                                  (run.returncode, run.stdout, run.stderr), one[:3]):
                assert a == b, f"{where}: {what} differs from --jobs 1's"
            for name in set(os.listdir(folder.encode())) | set(one[3]):
                path = os.path.join(folder.encode(), name)
                data = open(path, "rb").read() if os.path.exists(path) else None
                assert data == one[3].get(name), f"{where}: {name.decode(errors='replace')} differs from --jobs 1's"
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
