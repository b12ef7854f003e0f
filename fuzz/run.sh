#!/usr/bin/env bash
# Runs each fuzz target for a bounded time from its seed corpus; new inputs and
# any crash go to a temporary folder. Fails when a target finds a crash, a
# slow input or a leak.
#
#   fuzz/run.sh BUILD_DIR SECONDS_PER_TARGET
set -u
build=$1
seconds=$2
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
for target in list_input fuel_file dialogue; do
  mkdir -p "$out/$target/new" "$out/$target/found"
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$out/$target/found/" "$out/$target/new" "$corpus/$target" >"$out/$target/log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$target/log" | grep -o '[0-9]*$')
  echo "fuzz $target: ${runs:-?} inputs in $seconds s, status $status"
  if [ $status -ne 0 ]; then
    failed=1
    tail -40 "$out/$target/log"
    for found in "$out/$target/found"/*; do
      [ -f "$found" ] && { echo "input $found:"; od -c "$found" | head -20; }
    done
  fi
done
exit $failed
