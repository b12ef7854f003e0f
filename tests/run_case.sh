#!/usr/bin/env bash
# Runs one whole-program case and compares standard output, standard error and
# the exit status with the expected ones.
#
#   run_case.sh PROGRAM CASE_DIR             compare
#   run_case.sh PROGRAM --table TABLE NAME   compare the case NAME of a table
#                                            (tests/case_tables/, see case_table.sh)
#   run_case.sh --record PROGRAM CASE_DIR    write the expected files from this run
#
# A case directory holds `stdin` (the dialogue), `expected.out`, `expected.err`
# and `expected.status`, optionally `args` (the program's arguments, one a
# line), `env` (VAR=value lines) and any files the
# run reads (such as trel.1; a symbolic link is copied as the file it names).
# The program runs in a copy of the directory.
set -u
record=0
if [ "${1:-}" = "--record" ]; then record=1; shift; fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ "${2:-}" = --table ]; then
  [ "$record" = 0 ] || { echo "a table's case is recorded in its table"; exit 2; }
  bash "$(dirname "$0")/case_table.sh" expand "$3" "$4" "$work" || exit 2
else
  case_dir=$(cd "$2" && pwd)
  cp -RL "$case_dir"/. "$work"/
fi
cd "$work" || exit 2

settings=()
if [ -f env ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] && settings+=("$line")
  done < env
fi

arguments=()
if [ -f args ]; then
  while IFS= read -r line || [ -n "$line" ]; do arguments+=("$line"); done < args
fi

env -u TREL1 "${settings[@]}" timeout 600 "$program" "${arguments[@]}" < stdin > actual.out 2> actual.err
status=$?

if [ "$record" = 1 ]; then
  cp actual.out "$case_dir/expected.out"
  cp actual.err "$case_dir/expected.err"
  echo "$status" > "$case_dir/expected.status"
  exit 0
fi

failed=0
if ! cmp -s actual.out expected.out; then
  echo "standard output differs:"; diff -u expected.out actual.out | head -60; failed=1
fi
if ! cmp -s actual.err expected.err; then
  echo "standard error differs:"; diff -u expected.err actual.err; failed=1
fi
expected_status=$(cat expected.status)
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"; failed=1
fi
exit $failed
