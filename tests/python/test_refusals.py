"""Every refusal of the command raises in Python with the command's own
message (its line on standard error after "adiabat-sweep: "): ValueError,
or OSError for a file the system would not open; nothing exits the
interpreter, and no output file is touched."""
import atexit
import glob
import os
import re
import shutil
import subprocess
import tempfile

import pytest

import adiabat
from support import keywords, run_command

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Refusals that only a command line can make: an option without its value,
# a stray word. A call has no such syntax.
COMMAND_LINE_ONLY = re.compile(r"needs a value|takes no value|unexpected argument")


# The case tables' cases, expanded into case folders as run_case.sh reads them.
EXPANDED = tempfile.mkdtemp(prefix="adiabat-cases-")
atexit.register(shutil.rmtree, EXPANDED, True)


def case_folders():
    """Every whole-program case folder of the command: those of
    tests/sweep_cases/, and each adiabat-sweep case of tests/case_tables/
    expanded by tests/case_table.sh."""
    folders = sorted(glob.glob(os.path.join(SOURCE, "tests", "sweep_cases", "*")))
    expander = os.path.join(SOURCE, "tests", "case_table.sh")
    for table in sorted(glob.glob(os.path.join(SOURCE, "tests", "case_tables", "*"))):
        if not os.path.exists(expander) or "." in os.path.basename(table):
            continue
        names = subprocess.run(["bash", expander, "names", table], capture_output=True, text=True, check=True)
        for line in names.stdout.splitlines():
            name, program = line.split()
            if program != "adiabat-sweep":
                continue
            folder = os.path.join(EXPANDED, os.path.basename(table) + "." + name)
            os.mkdir(folder)
            subprocess.run(["bash", expander, "expand", table, name, folder], check=True)
            folders.append(folder)
    return folders


def folder_cases():
    """The whole-program cases of the command that refuse their arguments."""
    found = []
    for case in case_folders():
        with open(os.path.join(case, "expected.status")) as status:
            if status.read().strip() == "0":
                continue
        with open(os.path.join(case, "args"), encoding="utf-8") as args:
            arguments = args.read().splitlines()
        with open(os.path.join(case, "expected.err"), encoding="utf-8") as err:
            message = err.read()
        found.append(pytest.param(case, arguments, message, id=os.path.basename(case)))
    assert found, "no refusal cases found"
    return found


def expected_message(err):
    line = err.removeprefix("adiabat-sweep: ")
    assert line != err and line.endswith("\n") and line.count("\n") == 1, err
    return line[:-1]


@pytest.mark.parametrize("case,arguments,err", folder_cases())
def test_the_cases_refusals(case, arguments, err, tmp_path, monkeypatch):
    shutil.copytree(case, tmp_path / "case")
    monkeypatch.chdir(tmp_path / "case")
    message = expected_message(err)
    kwargs = keywords(arguments)
    if kwargs is None:
        assert COMMAND_LINE_ONLY.search(message), message
        return
    before = sorted(os.listdir("."))
    with pytest.raises(ValueError) as raised:
        adiabat.sweep(**kwargs)
    assert str(raised.value) == message
    assert sorted(os.listdir(".")) == before


# The command's other refusals, each run by the command in the same folder
# for its message: (arguments, the exception Python raises).
FUEL_FILES = {
    "one.dat": "   2.0   6.0 26800  2.20E-07\n",
    "letter.dat": "   2.0   6.047500.  2.20E-07\n-1.080E+04 3.54OE+02-1.320E-01 2.120E-05\n",
    "oxygen.dat": "   8.0  18.044300.  2.20E-07      -0.5\n-1.080E+04 3.540E+02-1.320E-01 2.120E-05\n",
    "heptane.trel": open(os.path.join(SOURCE, "examples", "heptane.trel")).read(),
}
REFUSALS = [
    (["--fuel", "E15", "--phi", "1"], ValueError),
    (["--fuel-file", "missing.dat", "--phi", "1"], FileNotFoundError),
    (["--fuel-file", "one.dat", "--phi", "1"], ValueError),
    (["--fuel-file", "letter.dat", "--phi", "1"], ValueError),
    (["--fuel-file", "oxygen.dat", "--phi", "1"], ValueError),
    (["--fuel", "PETROL", "--phi", "1.4:0.6:0.1"], ValueError),
    (["--fuel", "PETROL", "--phi", "0.8,0"], ValueError),
    (["--fuel", "PETROL"], ValueError),
    (["--phi", "1"], ValueError),
    (["--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--compression-ratio", "6:12:0.1"], ValueError),
    (["--fuel", "PETROL", "--phi", "0.8,1,1.2", "--compression-ratio", "6,8", "--max-rows", "11"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--max-rows", "0"], ValueError),
    (["--fuel", "PETROL", "--phi", "1:1.00000000000001:1e-16"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--mode", "sideways"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--dissociation", "maybe"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--compression-ratio", "0.5"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1", "--cycle"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--lambda", "1"], ValueError),
    (["--fuel", "PETROL", "--lambda", "1e-309"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--index", "isentropic:1.4:0.1"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--trace", "2"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--trace-file", "t.txt"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--x", "colour", "--svg", "p.svg"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--pv-log"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--pv-select", "T1_K=300", "--pv", "p.svg"], ValueError),
    (["--fuel", "PETROL", "--phi", "0.5:1.5:0.000001", "--svg", "p.svg", "--max-rows", "2000000"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--csv", "no-such-dir/out.csv"], FileNotFoundError),
    (["--fuel", "PETROL", "--phi", "1", "--csv", "a.csv", "--svg", "a.csv"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--csv", "./a.csv", "--pv", "a.csv"], ValueError),
    (["--fuel-file", "heptane.trel", "--phi", "1", "--csv", "heptane.trel"], ValueError),
    (["--fuel", "PETROL", "--phi", "1", "--csv", "/proc/self/comm"], OSError),
    (["--fuel", "PETROL", "--phi", "1", "--svg", "."], IsADirectoryError),
]


@pytest.mark.parametrize("arguments,error", REFUSALS, ids=[" ".join(a) for a, _ in REFUSALS])
def test_the_commands_refusals(arguments, error, tmp_path, monkeypatch, sweep_program):
    for name, text in FUEL_FILES.items():
        (tmp_path / name).write_text(text)
    out, err, status = run_command(sweep_program, arguments, tmp_path)
    assert (out, status) == ("", 2), err
    monkeypatch.chdir(tmp_path)
    before = {name: (tmp_path / name).read_text() for name in os.listdir(tmp_path)}
    with pytest.raises(error) as raised:
        adiabat.sweep(**keywords(arguments))
    assert str(raised.value) == expected_message(err)
    assert {name: (tmp_path / name).read_text() for name in os.listdir(tmp_path)} == before


def test_an_unknown_keyword_is_a_type_error():
    with pytest.raises(TypeError, match="unexpected keyword argument 'verbose'"):
        adiabat.sweep(fuel="PETROL", phi=1, verbose=True)
    with pytest.raises(TypeError, match="unexpected keyword argument 'help'"):
        adiabat.sweep(help=True)


@pytest.mark.parametrize("kwargs,message", [
    (dict(frozen="yes"), "frozen= .--frozen. takes True or False"),
    (dict(pressure=True), "pressure= .--pressure. takes a value, not True or False"),
    (dict(pressure=object()), "pressure= .--pressure. takes a number"),
    (dict(phi=[[0.8, 1.0]]), "phi= .--phi. takes a list of values, not of lists"),
    (dict(phi={"a": 1}), "phi= .--phi. takes no NAME-VALUE pairs"),
])
def test_a_value_of_no_form_is_a_type_error(kwargs, message):
    with pytest.raises(TypeError, match=message):
        adiabat.sweep(**dict(dict(fuel="PETROL", phi=1), **kwargs))


def test_the_cycle_takes_a_truth_or_its_words():
    # True is --cycle alone, the ideal cycle; False leaves it out; a word
    # that is none of its is the command's refusal.
    ideal = adiabat.sweep(fuel="PETROL", phi=1, cycle=True)
    assert ideal["T4_K"].notna().all() and "cycle" not in ideal
    assert "T4_K" not in adiabat.sweep(fuel="PETROL", phi=1, cycle=False)
    with pytest.raises(ValueError, match="^--cycle 'yes': expected ideal or engine, or a comma list of them$"):
        adiabat.sweep(fuel="PETROL", phi=1, cycle="yes")


def test_an_output_is_kept_when_the_run_fails(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "t.csv").write_text("earlier\n")
    with pytest.raises(FileNotFoundError):
        adiabat.sweep(fuel="PETROL", fuel_file="missing.trel", phi=1, csv="t.csv")
    assert os.listdir(tmp_path) == ["t.csv"] and (tmp_path / "t.csv").read_text() == "earlier\n"


def test_a_failed_write_is_an_os_error(tmp_path):
    if not os.path.exists("/dev/full"):
        pytest.skip("no /dev/full")
    with pytest.raises(OSError) as raised:
        adiabat.sweep(fuel="PETROL", phi="0.5:1.5:0.001", csv="/dev/full")
    assert str(raised.value) == "writing '/dev/full' failed: No space left on device"
    assert raised.value.errno == 28
