#!/usr/bin/env bash
# Runs fuzz targets for a bounded time each from their seed corpora. New
# corpus inputs go to a temporary folder; findings (crash, leak, timeout,
# slow or out-of-memory inputs) are kept in fuzz-out/TARGET/ at the
# repository root and listed. Fails when a target finds one.
#
#   fuzz/run.sh BUILD_DIR [TARGET...]     targets: list_input fuel_file dialogue (all by default)
#
# FUZZ_SECONDS sets the time per target (20 s unless set).
set -u
build=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(list_input fuel_file dialogue)
seconds=${FUZZ_SECONDS:-20}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
found_root=$(dirname "$here")/fuzz-out
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in "${targets[@]}"; do
  found=$found_root/$target
  mkdir -p "$work/$target/new" "$found"
  touch "$work/$target/start"
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$found/" "$work/$target/new" "$corpus/$target" >"$work/$target/log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target/log" | grep -o '[0-9]*$')
  echo "fuzz $target: ${runs:-?} inputs in $seconds s, status $status"
  if [ $status -ne 0 ]; then
    failed=1
    tail -40 "$work/$target/log"
    while IFS= read -r input; do
      echo "kept $input:"
      od -c "$input" | head -20
    done < <(find "$found" -type f -newer "$work/$target/start" | sort)
  fi
  rmdir "$found" 2>/dev/null  # nothing found, now or before
done
rmdir "$found_root" 2>/dev/null
exit $failed
