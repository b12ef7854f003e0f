#!/usr/bin/env bash
# The sweep's invariants over COUNT random valid option sets, against the
# adiabat-sweep of BUILD_DIR (the sanitize preset's build-sanitize/ for the
# thorough run): random_sweeps.sh COUNT BUILD_DIR [SEED]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 COUNT BUILD_DIR [SEED]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$2" && pwd)/adiabat-sweep
[ -x "$program" ] || { echo "$0: no adiabat-sweep in $2" >&2; exit 2; }
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:abort_on_error=0:exitcode=99"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:halt_on_error=1:print_stacktrace=1:exitcode=98"
exec python3 "$here/random_sweeps.py" "$1" "$program" ${3:+"$3"}
