#!/usr/bin/env bash
# Interrupts a program that waits at a prompt for more input and checks the
# line on standard error and the exit status 200.
#
#   interrupt_test.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0

# interrupt SIGNAL EVENT ANSWERS PROMPT COUNT: feeds ANSWERS, waits until
# PROMPT has been written COUNT times, then sends SIGNAL.
# Each wait below is for an event, checked every 50 ms; its bound (10
# minutes) only tells a hang.
hang=12000
cases=0
interrupt() {
  local signal=$1 event=$2 answers=$3 prompt=$4 count=$5
  local what="$signal at prompt $count of '$prompt'"
  # Files of this case alone, created empty before the launch: the shell
  # opens the redirections only once the program's process runs, and until
  # then the wait below must not see a prompt of an earlier case (the signal
  # would come before the program has its handlers).
  cases=$((cases + 1))
  local in="$work/in.$cases" out="$work/out.$cases" err="$work/err.$cases"
  : >"$out"
  : >"$err"
  mkfifo "$in"
  exec 3<>"$in"  # a writer that stays: the program waits, never sees the end
  "$program" <"$in" >"$out" 2>"$err" &
  local pid=$!
  printf '%b' "$answers" >&3
  local tries=0
  until [ "$(grep -cF -- "$prompt" "$out")" -ge "$count" ]; do
    tries=$((tries + 1))
    if [ $tries -gt $hang ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "$what: the prompt never came"; cat "$err"
      kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
      exec 3>&-; failed=1; return
    fi
    sleep 0.05
  done
  kill -s "$signal" "$pid"
  # A program that outlives the signal is killed as hung.
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ $tries -lt $hang ]; do
    tries=$((tries + 1))
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  local status=$?
  exec 3>&-
  local expected="error (200): program aborting due to $event event"
  if [ "$status" != 200 ]; then echo "$what: exit status $status, expected 200"; failed=1; fi
  if [ "$(cat "$err")" != "$expected" ] || [ "$(wc -l <"$err")" != 1 ]; then
    echo "$what: standard error differs:"; echo "  expected: $expected"; sed 's/^/  actual:   /' "$err"
    failed=1
  fi
}

pass='METHANE\n1.0\n300\n8\n1.3\nV\n'
for row in \
  "INT|control-C||Enter the fuel type|1" \
  "QUIT|control-BREAK||Enter the fuel type|1" \
  "HUP|window-CLOSE||Enter the fuel type|1" \
  "INT|control-C|${pass}|Enter the equivalence ratio|1" \
  "HUP|window-CLOSE|${pass}1.0\\ny\\n|Enter the equivalence ratio|2" \
  "QUIT|control-BREAK|METHANE\\n1\\n300\\n8\\n1.3\\nV\\n4.0\\ny\\n|Paused|1"; do
  IFS='|' read -r signal event answers prompt count <<<"$row"
  interrupt "$signal" "$event" "$answers" "$prompt" "$count"
done
exit $failed
