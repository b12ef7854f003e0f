#!/usr/bin/env bash
# Every output of adiabat-sweep is the same byte for byte whatever --jobs:
# the whole-program cases (tests/sweep_cases, tests/engine_cases) at each N,
# against their expected output, and a set of studies (every product model,
# both cycles, NO at several speeds, blends, the gas exchange, plots, P-V and
# T-s diagrams, traces, the crank-angle table and plot) at each N against N
# = 1: standard output and error, the status and every file written.
#
#   same_bytes_at_any_jobs.sh PROGRAM SOURCE_DIR [large]
#
# `large` runs the studies some hundred times larger (minutes).
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$(cd "$2" && pwd)
large=${3:-}
jobs_list=(1 2 3 8 32)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# The run of a case folder's arguments with --jobs N first, in a copy of it.
run_case() {
  local case_dir=$1 jobs=$2 into=$3
  rm -rf "$into" && mkdir -p "$into" && cp -RL "$case_dir"/. "$into"/
  local arguments=(--jobs "$jobs")
  if [ -f "$into/args" ]; then
    while IFS= read -r line || [ -n "$line" ]; do arguments+=("$line"); done <"$into/args"
  fi
  (cd "$into" && env -u TREL1 timeout 600 "$program" "${arguments[@]}" <stdin >actual.out 2>actual.err
   echo $? >actual.status)
}

engine=1
"$program" --fuel PETROL --phi 1 --cycle engine --csv /dev/null --quiet 2>/dev/null || engine=0

cases=0
for case_dir in "$source_dir"/tests/sweep_cases/* "$source_dir"/tests/engine_cases/*; do
  [ -d "$case_dir" ] || continue
  case $case_dir in */engine_cases/*) [ $engine = 1 ] || continue ;; esac
  # --help and --version take no other option.
  case $(basename "$case_dir") in help_short | version) continue ;; esac
  cases=$((cases + 1))
  for jobs in "${jobs_list[@]}"; do
    run_case "$case_dir" "$jobs" "$work/case"
    for part in out err status; do
      if ! cmp -s "$work/case/actual.$part" "$work/case/expected.$part"; then
        echo "$(basename "$case_dir") with --jobs $jobs: standard $part differs from the expected"
        failed=1
      fi
    done
  done
done

echo "$cases whole-program cases: their expected output at --jobs ${jobs_list[*]}"

# The studies, each a line of arguments; small, or with `large` larger.
if [ "$large" = large ]; then
  phis=0.5:1.5:0.0005 crs=6:12:0.5 few=0.7:1.3:0.005 speeds=1000:7000:500
else
  phis=0.5:1.5:0.02 crs=6,9,12 few=0.8,1,1.2 speeds=1500,3000,6000
fi
studies=(
  "--fuel PETROL,METHANE --phi $phis --compression-ratio $crs --dissociation all --cycle --svg plot.svg --pv pv.svg --ts ts.svg --csv table.csv"
  "--fuel PETROL --phi $phis --dissociation full --cycle --rpm $speeds --csv table.csv --svg plot.svg --plot NO_exhaust_ppm,NOx_g_per_kWh --x rpm"
  "--fuel E10,PROPANE --blend PETROL:80,ETHANOL:20 --lambda $few --dissociation all --frozen --expansion-index 1.2,1.35 --csv table.csv --pv pv.svg --pv-log"
  "--fuel OCTANE --phi $phis --temperature 300,350 --index 1.3,isentropic --dissociation both --csv - --trace 1 --trace-file trace.txt"
  "--fuel METHANE --phi $few --dissociation all --cycle --residual auto --pressure 0.5,1 --egr 0.1 --csv table.csv --trace 1 --trace-file trace.txt"
  "--fuel ETHANOL,METHANOL --phi $phis --mode pressure --dissociation all --cycle --rpm 2000,5000 --csv table.csv --pv pv.svg --pv-phi 0.9,1.1 --plot-each panels"
)
if [ $engine = 1 ]; then
  studies+=(
    "--fuel PETROL --phi $few --cycle ideal,engine --dissociation all --rpm 2000,4000 --csv table.csv --crank crank.csv --crank-select rpm=2000 --pv pv.svg --crank-plot crank.svg"
    "--fuel E85 --phi $few --cycle engine --burn-start mbt,-20 --dissociation yes --csv table.csv --trace 1 --trace-file trace.txt"
  )
fi
index=0
for study in "${studies[@]}"; do
  index=$((index + 1))
  read -r -a arguments <<<"$study"
  for jobs in "${jobs_list[@]}"; do
    into=$work/study$index-$jobs
    mkdir -p "$into/panels"
    (cd "$into" && timeout 3600 "$program" "${arguments[@]}" --jobs "$jobs" </dev/null >stdout 2>stderr
     echo $? >status)
    if [ "$jobs" != 1 ] && ! diff -r -q "$work/study$index-1" "$into" >/dev/null; then
      echo "study $index with --jobs $jobs differs from --jobs 1: $study"
      diff -r -q "$work/study$index-1" "$into"
      failed=1
    fi
  done
  if [ "$(cat "$work/study$index-1/status")" != 0 ]; then
    echo "study $index failed: $study"
    cat "$work/study$index-1/stderr"
    failed=1
  fi
  files=$(cd "$work/study$index-1" && find . -type f | wc -l)
  bytes=$(du -sb "$work/study$index-1" | cut -f1)
  echo "study $index: $files files, $bytes bytes, the same at --jobs ${jobs_list[*]}"
  [ "$large" = large ] || rm -rf "$work"/study$index-*
done
exit $failed
