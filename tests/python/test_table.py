"""sweep()'s table is the command's CSV: every number's shortest round-trip
text is the CSV's cell, byte for byte, over every product model, the cycle,
NO, blends and oxygenated fuel files, in both modes; and every whole-program
case whose output is a table gives the same table from Python."""
import glob
import os
import random
import shutil
import struct
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import adiabat
from support import keywords, mismatches, run_command, shortest

# Every product model with the cycle and NO at two speeds; library fuels, an
# alcohol, a named blend and one by its shares, an oxygenated fuel file;
# ratios from lean to too rich for some, where full rows end cooler than they
# began and lean cycles are no engine's.
STUDIES = [
    ["--fuel", "PETROL,ETHANOL,E85", "--fuel-file", "methanol.trel", "--fuel-file", "ethanol.trel",
     "--blend", "PETROL:70,ETHANOL:30", "--phi", "0.2,0.5,0.75,1,1.25,1.5,3,5,7", "--dissociation", "all",
     "--cycle", "--rpm", "1500,4500", "--compression-ratio", "9"],
    ["--fuel", "METHANE,METHANOL", "--fuel-file", "hydrogen.trel", "--phi", "0.3:3.3:0.5", "--dissociation", "all",
     "--mode", "pressure", "--cycle", "--temperature", "300,450", "--pressure", "1"],
    ["--fuel", "PROPANE,M15", "--phi", "0.7:1.3:0.3", "--dissociation", "all", "--expansion-index", "1.25,1.35",
     "--index", "1.32"],
    ["--fuel", "OCTANE,BENZENE", "--phi", "0.8,1.1", "--dissociation", "full", "--cycle", "--frozen"],
    # The ratio as lambda, the isentropic index beside a polytrope.
    ["--fuel", "PROPANE", "--lambda", "0.8,1,1.25", "--index", "1.3,isentropic", "--dissociation", "all", "--cycle"],
]


@pytest.fixture
def examples(tmp_path, source_dir):
    for name in glob.glob(os.path.join(source_dir, "examples", "*.trel")):
        shutil.copy(name, tmp_path)
    return tmp_path


@pytest.mark.parametrize("args", STUDIES, ids=["alcohols-blends-no", "constant-pressure", "polytropic", "frozen",
                                                 "lambda-isentropic"])
def test_every_number_is_its_csv_text(args, examples, sweep_program, monkeypatch):
    out, err, status = run_command(sweep_program, args, examples)
    assert (err, status) == ("", 0)
    monkeypatch.chdir(examples)
    table = adiabat.sweep(**keywords(args))
    assert mismatches(table, out) == []


def test_the_studies_hold_every_kind_of_row(examples, monkeypatch):
    monkeypatch.chdir(examples)
    table = adiabat.sweep(**keywords(STUDIES[0]))
    assert set(table["dissociation"]) == {"no", "yes", "full"}
    assert table["valid"].any() and (~table["valid"]).any()
    assert table["T3_K"].isna().any()  # too rich
    assert table["NO_exhaust_ppm"].notna().any() and set(table["rpm"].dropna()) == {1500, 4500}
    assert table["fuel_O"].gt(0).any()
    pressure = adiabat.sweep(**keywords(STUDIES[1]))
    assert pressure["expansion_ratio"].notna().any()
    # lambda as given, phi its inverse; the isentropic index as inf.
    by_lambda = adiabat.sweep(**keywords(STUDIES[4]))
    assert list(by_lambda["lambda"].unique()) == [0.8, 1.0, 1.25]
    assert (by_lambda["phi"] == 1.0 / by_lambda["lambda"]).all()
    assert set(by_lambda["index"]) == {1.3, float("inf")}


def test_the_csv_it_writes_is_the_commands(examples, sweep_program, monkeypatch):
    args = STUDIES[0]
    out, _, _ = run_command(sweep_program, args, examples)
    monkeypatch.chdir(examples)
    adiabat.sweep(csv="from-python.csv", **keywords(args))
    with open("from-python.csv", encoding="utf-8") as written:
        assert written.read() == out


def cases_with_a_table(source_dir):
    found = []
    for case in sorted(glob.glob(os.path.join(source_dir, "tests", "sweep_cases", "*"))):
        with open(os.path.join(case, "expected.out"), encoding="utf-8") as out:
            table = out.read()
        with open(os.path.join(case, "args"), encoding="utf-8") as args:
            arguments = args.read().splitlines()
        if table.startswith("fuel,") and keywords(arguments) is not None:
            found.append(pytest.param(case, arguments, table, id=os.path.basename(case)))
    return found


@pytest.mark.parametrize("case,arguments,expected",
                         cases_with_a_table(os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))))
def test_the_whole_program_cases_tables(case, arguments, expected, tmp_path, monkeypatch):
    shutil.copytree(case, tmp_path / "case")
    monkeypatch.chdir(tmp_path / "case")
    assert mismatches(adiabat.sweep(**keywords(arguments)), expected) == []


def test_the_columns_and_their_types():
    table = adiabat.sweep(fuel="PETROL", phi=[0.8, 1.0, 9.0], dissociation="all", cycle=True)
    numbers = [c for c in table.columns if c not in ("fuel", "mode", "dissociation", "valid", "notes")]
    assert all(table[c].dtype == np.float64 for c in numbers)
    assert table["valid"].dtype == np.bool_
    assert all(isinstance(v, str) for c in ("fuel", "mode", "dissociation", "notes") for v in table[c])
    too_rich = table[table["phi"] == 9.0]
    assert too_rich["T3_K"].isna().all() and not too_rich["valid"].any()
    assert (too_rich["notes"] != "").all()
    # The table's cells are the command's columns with --cycle, in order.
    assert "T4_K" in table.columns and list(table.columns)[:2] == ["fuel", "fuel_C"]
    assert "T4_K" not in adiabat.sweep(fuel="PETROL", phi=1).columns


def test_without_pandas_a_dict_of_arrays(build_dir):
    script = (
        "import sys; sys.modules['pandas'] = None\n"
        "import adiabat, numpy\n"
        "t = adiabat.sweep(fuel='PETROL', phi=[0.8, 1, 9], dissociation='all', cycle=True)\n"
        "assert isinstance(t, dict), type(t)\n"
        "assert all(isinstance(v, numpy.ndarray) and len(v) == 9 for v in t.values())\n"
        "print(','.join(t))\n"
        "print(t['T3_K'].dtype, t['valid'].dtype, t['notes'].dtype, repr(t['notes'][0]), t['T3_K'][6])\n"
        "f = adiabat.fuels(); assert isinstance(f, dict) and f['name'][0] == 'METHANE'\n")
    done = subprocess.run([sys.executable, "-c", script], cwd=build_dir, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    names, kinds = done.stdout.splitlines()
    with_pandas = adiabat.sweep(fuel="PETROL", phi=[0.8, 1, 9], dissociation="all", cycle=True)
    assert names.split(",") == list(with_pandas.columns)
    assert kinds == "float64 bool object '' nan"


def test_the_values_forms_give_the_commands_rows():
    as_text = adiabat.sweep(fuel="PETROL,METHANE", phi="0.8:1.2:0.2", compression_ratio="6,8",
                            dissociation="no,full", rpm="1000:3000:2000", cycle=True)
    forms = [
        dict(fuel=["PETROL", "METHANE"], phi=[0.8, 1.0, 1.2], compression_ratio=range(6, 9, 2),
             dissociation=("no", "full"), rpm=range(1000, 3001, 2000), cycle=True),
        dict(fuel=("PETROL", "METHANE"), phi=np.array([0.8, 1.0, 1.2]), compression_ratio=np.array([6, 8]),
             dissociation=["no", "full"], rpm=[1000, 3000.0], cycle=np.bool_(True), max_rows=None),
    ]
    for kwargs in forms:
        pd.testing.assert_frame_equal(adiabat.sweep(**kwargs), as_text)


def test_a_range_that_goes_down_is_a_list():
    down = adiabat.sweep(fuel="PETROL", phi=1, compression_ratio=range(10, 5, -2), dissociation="no")
    assert list(down["compression_ratio"]) == [10, 8, 6]


def test_a_blend_as_a_dict_and_fuel_files_repeated(examples, monkeypatch):
    monkeypatch.chdir(examples)
    table = adiabat.sweep(blend=[{"PETROL": 90, "ETHANOL": 10}, "PETROL:15,ETHANOL:85"],
                          fuel_file=["ethanol.trel", examples / "methanol.trel"], phi=1, dissociation="no")
    assert list(table["fuel"]) == ["PETROL:90+ETHANOL:10", "PETROL:15+ETHANOL:85", "ethanol.trel",
                                   str(examples / "methanol.trel")]


def test_a_number_text_rule_is_the_modules():
    generator = random.Random(7)
    values = [0.1, 1e22, 1e21, 123456789012345680.0, 5e-324, 1.7976931348623157e308, 0.0001, 0.001, 100.0,
              -2.5e-7, 1 / 3, 2 ** 53, 1e16, 1e15, -0.0]
    for _ in range(20000):
        bits = generator.getrandbits(64)
        value = struct.unpack("<d", struct.pack("<Q", bits))[0]
        values.append(value)
        values.append(generator.uniform(-1e6, 1e6))
    for value in values:
        assert shortest(value) == adiabat.number_text(value), repr(value)


@pytest.mark.parametrize("jobs", [1, 2, 8, 32])
def test_the_same_table_on_any_number_of_threads(jobs, examples, sweep_program, monkeypatch):
    # The command's CSV on one thread; the module's table on `jobs`, its
    # progress counting every row in order.
    out, err, status = run_command(sweep_program, STUDIES[0] + ["--jobs", "1"], examples)
    assert (err, status) == ("", 0)
    monkeypatch.chdir(examples)
    calls = []
    table = adiabat.sweep(jobs=jobs, progress=lambda done, total: calls.append(done), **keywords(STUDIES[0]))
    assert mismatches(table, out) == []
    assert calls[-1] == len(table) and calls == sorted(calls)
