#!/usr/bin/env bash
# Byte identity between two builds: every whole-program case of both
# programs, 10,000-pass dialogue scripts in each mode, and adiabat-sweep runs
# with every output and option. Each run's stdout, stderr, status and every
# file it writes are compared with cmp.
#
#   compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR [SOURCE_ROOT]
set -u
old=$(cd "$1" && pwd); new=$(cd "$2" && pwd)
src=$(cd "${3:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
runs=0; diffs=0

# run NAME PROGRAM STDIN_FILE ARGS... : in a fresh folder per build, compare all.
run() {
  local name=$1 prog=$2 input=$3; shift 3
  for side in old new; do
    local dir=$work/$side/$name; mkdir -p "$dir"
    [ -d "$src/examples" ] && cp "$src"/examples/*.trel "$dir"/ 2>/dev/null
    local bin=$old; [ $side = new ] && bin=$new
    (cd "$dir" && env -u TREL1 timeout 900 "$bin/$prog" "$@" <"$input" >stdout 2>stderr; echo $? >status)
  done
  runs=$((runs + 1))
  if ! diff -r "$work/old/$name" "$work/new/$name" >/dev/null; then
    diffs=$((diffs + 1)); echo "DIFFERS: $name ($prog $*)"
    diff -r "$work/old/$name" "$work/new/$name" | head -5
  fi
  rm -rf "$work/old/$name" "$work/new/$name"
}

# run_case NAME PROGRAM CASE_DIR : a case folder as run_case.sh reads it.
run_case() {
  local name=$1 prog=$2 d=$3
  args=(); [ -f "$d/args" ] && mapfile -t args <"$d/args"
  for side in old new; do
    dir=$work/$side/case; mkdir -p "$dir"; cp -RL "$d"/. "$dir"/
    bin=$old; [ $side = new ] && bin=$new
    settings=(); [ -f "$d/env" ] && mapfile -t settings <"$d/env"
    (cd "$dir" && env -u TREL1 "${settings[@]}" timeout 600 "$bin/$prog" "${args[@]}" <stdin >stdout 2>stderr; echo $? >status)
  done
  runs=$((runs + 1))
  if ! diff -r "$work/old/case" "$work/new/case" >/dev/null; then
    diffs=$((diffs + 1)); echo "DIFFERS: case $name"
  fi
  rm -rf "$work/old/case" "$work/new/case"
}

# Whole-program cases of the dialogue and the sweep: the case folders, and
# the cases of the tables.
for d in "$src"/tests/cases/* "$src"/tests/sweep_cases/*; do
  [ -d "$d" ] || continue
  prog=adiabat; [[ $d == */sweep_cases/* ]] && prog=adiabat-sweep
  run_case "$(basename "$d")" $prog "$d"
done
for table in "$src"/tests/case_tables/*; do
  [[ $table == *.* ]] && continue  # a table's data, such as its prompts
  while read -r name prog; do
    bash "$src/tests/case_table.sh" expand "$table" "$name" "$work/table-case" || exit 2
    run_case "$name" "$prog" "$work/table-case"
    rm -rf "$work/table-case"
  done < <(bash "$src/tests/case_table.sh" names "$table")
done

# 10,000 passes of each mode, both dissociation settings, four fuels.
for mode in V P; do
  for fuel in METHANE PETROL BENZENE PROPANE; do
    f=$work/dlg-$mode-$fuel.in
    { printf '%s\n1.0\n320.0\n9.0\n1.3\n%s\n' $fuel $mode
      awk 'BEGIN { for (i = 0; i < 10000; i++) { phi = 0.3 + (i % 2500) * 0.00075; printf "%.6f\n%s\n", phi, (i % 2 ? "y" : "n") } print "0" }'
    } >"$f"
    run "dlg-$mode-$fuel" adiabat "$f"
  done
done

# The sweep with every option.
empty=$work/empty.in; : >"$empty"
S=adiabat-sweep
run sw1 $S "$empty" --fuel METHANE,PROPANE,OCTANE,PETROL,BENZENE --phi 0.3:2.5:0.01 --csv t.csv --svg p.svg
run sw2 $S "$empty" --fuel PETROL,METHANE --phi 0.6:1.6:0.05 --cycle --csv t.csv --svg p.svg --pv pv.svg --pv-phi 0.8,1,1.2
run sw3 $S "$empty" --fuel PROPANE --phi 0.5:2:0.1 --mode pressure --cycle --csv t.csv --svg p.svg --pv pv.svg --pv-log
run sw4 $S "$empty" --fuel BENZENE --phi 0.7:1.3:0.1 --frozen --csv t.csv --pv pv.svg
run sw5 $S "$empty" --fuel OCTANE --phi 0.7:1.3:0.1 --expansion-index 1.25 --csv t.csv --svg p.svg
run sw6 $S "$empty" --fuel-file heptane.trel --fuel-file hydrogen.trel --phi 0.5:1.5:0.1 --cycle --csv - --svg p.svg --pv pv.svg
run sw7 $S "$empty" --fuel METHANE --phi 0.8:1.2:0.2 --cycle --trace 1.0 --csv t.csv
run sw8 $S "$empty" --fuel PROPANE --phi 1.0,1.3 --mode pressure --cycle --trace 1.3 --trace-file tr.txt --csv t.csv
run sw9 $S "$empty" --fuel METHANE --phi 0.9 --dissociation yes --pressure 2.5 --temperature 350 --compression-ratio 10 --index 1.35 --cycle --frozen --trace 0.9
run sw10 $S "$empty" --fuel PETROL --phi 0.5:3:0.05 --dissociation no --mode pressure --cycle --csv -
run sw11 $S "$empty" --fuel PETROL --phi 1 --trace 1 --trace-file tr.txt --mode pressure --expansion-index 1.3 --csv t.csv
run sw12 $S "$empty" --fuel METHANE --phi 0.01,0.1,5,10 --cycle --csv -
run sw13 $S "$empty" --help
run sw14 $S "$empty" --fuel NOPE --phi 1
run sw15 $S "$empty" --fuel METHANE --phi 1:0:0.1
# Every product model (all: no, yes and full) with the cycle, frozen and
# polytropic expansions, NO at several speeds and engines, blends, studies of
# several inputs, plots, P-V diagrams and traces of each.
run sw16 $S "$empty" --fuel METHANE,PETROL,ETHANOL --phi 0.6:1.4:0.1 --dissociation all --cycle --csv t.csv --svg p.svg --pv pv.svg
run sw17 $S "$empty" --fuel PROPANE,METHANOL --phi 0.7:1.3:0.1 --dissociation all --frozen --csv t.csv --pv pv.svg
run sw18 $S "$empty" --fuel OCTANE --phi 0.7:1.3:0.2 --dissociation all --expansion-index 1.2,1.3 --mode pressure --csv t.csv --svg p.svg --pv pv.svg
run sw19 $S "$empty" --fuel PETROL --phi 0.8:1.2:0.1 --dissociation full --cycle --rpm 1000,3000,6000 --csv t.csv --svg p.svg --x rpm
run sw20 $S "$empty" --blend PETROL:90,ETHANOL:10 --fuel E85,M15 --phi 0.7:1.3:0.1 --dissociation all --cycle --csv t.csv --svg p.svg
run sw21 $S "$empty" --fuel METHANE --phi 0.8,1,1.2 --compression-ratio 6:12:2 --temperature 300,400 --dissociation all --cycle --csv t.csv --svg p.svg --x compression_ratio --pv pv.svg --pv-select compression_ratio=8
run sw22 $S "$empty" --fuel PROPANE --phi 1.1 --dissociation full --cycle --trace 1.1 --csv t.csv --rpm 2000
run sw23 $S "$empty" --fuel ETHANOL --phi 0.9 --dissociation full --frozen --mode pressure --trace 0.9 --trace-file tr.txt --csv t.csv
run sw24 $S "$empty" --fuel METHANE --phi 1 --dissociation all --expansion-index 1.28 --trace 1 --csv t.csv
run sw25 $S "$empty" --fuel PETROL --phi 0.9 --dissociation all --cycle --index 1.0,1.4 --expansion-index 1 --pressure 1,2 --csv -
run sw26 $S "$empty" --fuel METHANE,BENZENE --phi 0.2:3:0.2 --dissociation all --cycle --csv -
run sw27 $S "$empty" --fuel METHANE --phi 1 --compression-ratio 6,10 --dissociation all --cycle --trace 1 --trace-select compression_ratio=10 --csv t.csv
run sw28 $S "$empty" --fuel-file hydrogen.trel --phi 0.5:1.5:0.25 --dissociation all --cycle --rpm 1500,4500 --csv -
run sw29 $S "$empty" --fuel OCTANE,E10 --phi 0.6:1.6:0.2 --dissociation all --mode pressure --cycle --pv pv.svg --pv-log --svg p.svg --csv t.csv
run sw30 $S "$empty" --fuel PETROL --phi 0.7:1.3:0.05 --dissociation all --cycle --expansion-index 1.15:1.35:0.1 --compression-ratio 8 --svg p.svg --x expansion_index --csv t.csv
run sw31 $S "$empty" --fuel METHANE --phi 1 --dissociation full --cycle --rpm 500:30000:2500 --bore 70 --stroke 90 --rod 150 --csv -
run sw32 $S "$empty" --fuel PETROL --phi 1 --dissociation all --frozen --expansion-index 1.25 --trace 1 --csv t.csv
run sw33 $S "$empty" --fuel PROPANE --phi 0.7 --dissociation all --cycle --temperature 150,1500 --compression-ratio 20 --csv -
# Studies, the full products, NO at several speeds, blends.
run st1 $S "$empty" --fuel PETROL,METHANE --pressure 0.8,1.2 --compression-ratio 6:10:2 --index 1.3,1.35 \
  --phi 0.7:1.3:0.1 --dissociation all --cycle --csv t.csv --svg p.svg --pv pv.svg \
  --pv-select compression_ratio=8 --trace 1 --trace-select P1_bar=1.2 --trace-file tr.txt
run st2 $S "$empty" --fuel PETROL --temperature 300:400:50 --expansion-index 1.2,1.3 --phi 0.8:1.2:0.2 \
  --dissociation all --csv t.csv --svg p.svg --x T1_K --pv pv.svg
run st3 $S "$empty" --fuel METHANE --rpm 1000,3000,6000,3000 --phi 0.7:1.3:0.05 --dissociation full --cycle \
  --bore 80 --stroke 90 --rod 150 --csv t.csv --svg p.svg --pv pv.svg --trace 1 --trace-file tr.txt
run st4 $S "$empty" --fuel E10,E85 --blend PETROL:70,METHANOL:30 --phi 0.8:1.2:0.1 --dissociation all \
  --frozen --csv t.csv --svg p.svg --pv pv.svg
run st5 $S "$empty" --fuel ETHANOL --fuel-file heptane.trel --phi 0.6,1,1.4,1,5 --mode pressure \
  --dissociation full --cycle --rpm 2000:4000:1000 --csv t.csv --svg p.svg --pv pv.svg --pv-phi 1
echo "$runs runs, $diffs differ"
[ $diffs = 0 ]
