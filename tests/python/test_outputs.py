"""The module's other outputs are the command's: the trace, the plot, its
panels and the P-V and T-s diagrams as text or files (PNG and PDF by name), the P-V cycles as arrays, the fuels, the
options and the version."""
import keyword
import math
import os
import re
import shutil

import numpy as np
import pytest

import adiabat
from support import keywords, run_command

STUDY = ["--fuel", "PETROL", "--blend", "PETROL:85,ETHANOL:15", "--phi", "0.8,1,1.2", "--dissociation", "all",
         "--compression-ratio", "8,10", "--cycle"]
# The T-s diagram takes library fuels only.
LIBRARY_STUDY = ["--fuel", "PETROL,ETHANOL", "--phi", "0.8,1,1.2", "--dissociation", "all",
                 "--compression-ratio", "8,10", "--cycle"]
DRAWINGS = [("plot", "--svg", STUDY + ["--plot", "T3_K,efficiency", "--figure", "paper"]), ("pv", "--pv", STUDY),
            ("pv", "--pv", STUDY + ["--pv-volume", "cm3"]), ("ts", "--ts", LIBRARY_STUDY)]


@pytest.mark.parametrize("function,option,study", DRAWINGS)
def test_the_drawings_are_the_commands(function, option, study, tmp_path, sweep_program, monkeypatch):
    out, err, status = run_command(sweep_program, study + ["--csv", "t.csv", option, "-"], tmp_path)
    assert (err, status) == ("", 0)
    assert getattr(adiabat, function)(**keywords(study)) == out
    monkeypatch.chdir(tmp_path)
    assert getattr(adiabat, function)(file="drawn.svg", **keywords(study)) is None
    assert (tmp_path / "drawn.svg").read_text() == out
    assert sorted(os.listdir(tmp_path)) == ["drawn.svg", "t.csv"]
    with pytest.raises(TypeError, match="writes to file="):
        getattr(adiabat, function)(**dict(keywords(study), **{option[2:]: "x.svg"}))


@pytest.mark.parametrize("function,option,study", DRAWINGS)
@pytest.mark.parametrize("name", ["drawn.png", "drawn.PDF"])
def test_a_file_named_png_or_pdf_is_drawn_as_the_command_draws_it(function, option, study, name, tmp_path,
                                                                  sweep_program, monkeypatch):
    command, module = tmp_path / "command", tmp_path / "module"
    command.mkdir()
    module.mkdir()
    _, err, status = run_command(sweep_program, study + ["--csv", "t.csv", option, name], command)
    monkeypatch.chdir(module)
    if status != 0:
        # A build without cairo refuses it alike.
        assert status == 2 and "needs cairo" in err
        with pytest.raises(ValueError) as refused:
            getattr(adiabat, function)(file=name, **keywords(study))
        assert str(refused.value) + "\n" == err.removeprefix("adiabat-sweep: ")
        assert os.listdir(module) == []
        return
    assert err == ""
    assert getattr(adiabat, function)(file=name, **keywords(study)) is None
    drawn = (module / name).read_bytes()
    assert drawn.startswith(b"\x89PNG\r\n" if name.endswith(".png") else b"%PDF-")
    # A PDF differs only in its creation time.
    dated = re.compile(rb"/CreationDate \(D:[0-9]+Z\)")
    assert dated.sub(b"", drawn) == dated.sub(b"", (command / name).read_bytes())


def test_the_panels_each_a_file_are_the_commands(tmp_path, sweep_program, monkeypatch):
    study = STUDY + ["--plot", "T3_K,P3_bar,efficiency"]
    command, module = tmp_path / "command", tmp_path / "module"
    for folder in (command / "panels", module / "panels"):
        folder.mkdir(parents=True)
    _, err, status = run_command(sweep_program, study + ["--csv", "t.csv", "--plot-each", "panels"], command)
    assert (err, status) == ("", 0)
    monkeypatch.chdir(module)
    table = adiabat.sweep(plot_each="panels", **keywords(study))
    assert len(table) == 36
    names = sorted(os.listdir(command / "panels"))
    assert names == ["P3_bar.svg", "T3_K.svg", "efficiency.svg"]
    assert sorted(os.listdir(module / "panels")) == names
    for name in names:
        assert (module / "panels" / name).read_bytes() == (command / "panels" / name).read_bytes()


@pytest.mark.parametrize("args", [
    ["--fuel", "METHANE", "--phi", "1", "--dissociation", "yes", "--compression-ratio", "8", "--cycle"],
    ["--fuel", "PETROL", "--phi", "0.8:1.2:0.2", "--dissociation", "full", "--cycle", "--trace", "1",
     "--compression-ratio", "6,8", "--trace-select", "compression_ratio=8"],
])
def test_the_trace_is_the_commands(args, tmp_path, sweep_program):
    command = args if "--trace" in args else args + ["--trace", "1"]
    out, err, status = run_command(sweep_program, command, tmp_path)
    assert (err, status) == ("", 0) and out.startswith("Trace of")
    assert adiabat.trace(**keywords(args)) == out
    with pytest.raises(ValueError, match="trace\\(\\) needs trace=PHI: the study has 3 ratios"):
        adiabat.trace(fuel="PETROL", phi=[0.8, 1, 1.2])


def test_the_trace_to_a_file_beside_the_table(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    table = adiabat.sweep(fuel="METHANE", phi=[0.9, 1], dissociation="yes", trace=1, trace_file="t.txt")
    assert len(table) == 2
    assert (tmp_path / "t.txt").read_text() == adiabat.trace(fuel="METHANE", phi=[0.9, 1], dissociation="yes",
                                                             trace=1)


def test_the_pv_cycles_are_the_diagrams_rows():
    cycles = adiabat.pv_cycles(**keywords(STUDY))
    table = adiabat.sweep(**keywords(STUDY))
    # By default at most six, chosen across the axis: each once per fuel and products.
    assert 0 < len(cycles) <= 6 * 2 * 3
    fuels = list(dict.fromkeys(table["fuel"]))
    for cycle in cycles:
        row = table[(table["phi"] == cycle["phi"]) & (table["dissociation"] == cycle["dissociation"])
                    & (table["compression_ratio"] == cycle["compression_ratio"])
                    & (table["fuel"] == fuels[cycle["fuel_index"]])]
        assert len(row) == 1 and cycle["valid"] == row["valid"].iloc[0]
        V, P = cycle["states"]["V_m3"], cycle["states"]["P_Pa"]
        r, k = cycle["compression_ratio"], cycle["index"]
        # States 1 and 2 lie on P V^k constant at the row's ratio; state 4 at V1.
        assert V[0] / V[1] == pytest.approx(r, rel=1e-12)
        assert P[1] / P[0] == pytest.approx(r ** k, rel=1e-9)
        assert V[3] == pytest.approx(V[0], rel=1e-9) and row["P4_bar"].iloc[0] > 0
        # The closed path as drawn: from state 1 back to state 1, V/V2 from r to 1.
        ratio, bar = cycle["V_V2"], cycle["P_bar"]
        assert ratio[0] == pytest.approx(r) and ratio[-1] == pytest.approx(r) and ratio.min() == pytest.approx(1)
        assert bar[0] == bar[-1] and bar.max() == pytest.approx(row["P3_bar"].iloc[0], rel=1e-9)
        assert bar[np.argmax(ratio == 1)] == row["P2_bar"].iloc[0]
        T = cycle["expansion"]["T_K"]
        # The expansion's own states, from state 3 to state 4.
        assert T[0] == pytest.approx(row["T3_K"].iloc[0], rel=1e-9)
        assert T[-1] == pytest.approx(row["T4_K"].iloc[0], rel=1e-9)
    chosen = adiabat.pv_cycles(fuel="PETROL", phi=[0.8, 1, 1.2], pv_phi=1, dissociation="no")
    assert [(c["phi"], c["dissociation"], c["valid"]) for c in chosen] == [(1.0, "no", True)]
    # Given as lambda, the cycles are chosen and named by it; an isentropic
    # compression ends on state 2 as the row's.
    by_lambda = adiabat.pv_cycles(fuel="PETROL", lambda_=[0.8, 1.25], pv_phi=1.25, index="isentropic",
                                  dissociation="no")
    assert [(c["lambda"], c["phi"], c["index"]) for c in by_lambda] == [(1.25, 0.8, float("inf"))]


def test_the_fuels_are_those_the_sweep_takes():
    fuels = adiabat.fuels()
    assert list(fuels["name"]) == ["METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE", "ETHANOL", "METHANOL",
                                   "E10", "E85", "M15"]
    table = adiabat.sweep(fuel=",".join(fuels["name"]), phi=1, dissociation="no")
    for column in ("fuel_C", "fuel_H", "fuel_O", "fuel_LCV_kJ_kg", "AFR_stoich"):
        assert list(fuels[column]) == list(table[column])
    # The air-fuel ratios the docs give, and the oxygen an alcohol brings:
    # stoich O2 = C + H/4 - O/2.
    afr = dict(zip(fuels["name"], fuels["AFR_stoich"]))
    for name, value in {"PETROL": 14.88, "OCTANE": 15.05, "METHANE": 17.16, "ETHANOL": 8.95,
                        "METHANOL": 6.43}.items():
        assert round(afr[name], 2) == value
    for C, H, O, o2 in zip(fuels["fuel_C"], fuels["fuel_H"], fuels["fuel_O"], fuels["stoich_O2_kmol"]):
        assert o2 == pytest.approx(C + H / 4 - O / 2, rel=1e-12)
    assert dict(zip(fuels["name"], fuels["shares"]))["E85"] == "PETROL:15+ETHANOL:85"


def test_the_options_are_the_commands(sweep_program, tmp_path):
    usage, _, _ = run_command(sweep_program, ["--help"], tmp_path)
    assert adiabat.usage() == usage
    options = adiabat.options()

    def keyword_of(option):
        # A name Python reserves (lambda) takes a trailing underscore.
        name = option[2:].replace("-", "_")
        return name + "_" if keyword.iskeyword(name) else name

    for option in options:
        assert option["option"] in usage
        assert option["keyword"] == keyword_of(option["option"])
        assert option["keyword"].isidentifier() and not keyword.iskeyword(option["keyword"])
    keywords_taken = {option["keyword"] for option in options}
    # The keywords of the calls' own: no option may take one.
    assert not keywords_taken & {"progress", "file"}
    for line in usage.splitlines():
        if line.startswith("  --") and not line.startswith(("  --help", "  --version")):
            assert keyword_of(line.split()[0]) in keywords_taken
    # An option that takes its value each time adds a fuel each time.
    for option in options:
        if option["repeats"]:
            assert "fuel" in option["keyword"] or option["keyword"] == "blend"


def test_the_version(source_dir):
    with open(os.path.join(source_dir, "VERSION")) as version:
        assert adiabat.__version__ == version.read().strip()


def test_the_readme_example_runs(source_dir, tmp_path, monkeypatch):
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    section = text[text.index("## Python"):]
    lines = section.split("\n")
    start = next(i for i, line in enumerate(lines) if line.startswith("    import adiabat"))
    block = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    code = "\n".join(block).strip()
    assert len(code.splitlines()) <= 6
    monkeypatch.chdir(tmp_path)
    import matplotlib
    matplotlib.use("Agg")
    exec(compile(code, "README.md", "exec"), {})
