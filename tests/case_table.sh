#!/usr/bin/env bash
# The tables of whole-program cases (tests/case_tables/), each case expanded
# into a case folder as run_case.sh reads it.
#
#   case_table.sh names TABLE            "NAME PROGRAM" for each case
#   case_table.sh expand TABLE NAME DIR  the case's folder, made in DIR
#
# A table's own header says how its lines read; end_of_input is the one
# table of its kind, every other table lists refusals.
set -u

# The case lines: a name, then the program.
names() {
  grep -E '^[a-z0-9_]+ (adiabat|adiabat-sweep)( |$)' "$1" | cut -d' ' -f1,2
}

# The arguments of a case line as shell words, one a line.
words() {
  xargs -r printf '%s\n' <<<"$1"
}

# Refusals: status 2, nothing on standard output, the `err` line on
# standard error; `in` and `file` lines give the input and the files.
expand_refusal() {
  local table=$1 name=$2 dir=$3 found=0 line
  while IFS= read -r line || [ -n "$line" ]; do
    if [ $found = 0 ]; then
      [[ $line == "$name "* ]] || continue
      found=1
      local rest=${line#"$name "}  # the program and its arguments
      case $rest in *" "*) rest=${rest#* } ;; *) rest="" ;; esac
      words "$rest" >"$dir/args" || return 1
      continue
    fi
    case $line in
      "  err "*) printf '%s\n' "${line#  err }" >>"$dir/expected.err" ;;
      "  in "*) printf '%s\n' "${line#  in }" >>"$dir/stdin" ;;
      "  file "*)
        local file=${line#  file }
        printf '%s\n' "${file#* }" >>"$dir/${file%% *}" ;;
      *) break ;;
    esac
  done <"$table"
  [ $found = 1 ] || return 1
  echo 2 >"$dir/expected.status"
}

# End of input: the first N answers, the first N + 1 prompts, the `err` line.
expand_end_of_input() {
  local table=$1 name=$2 dir=$3 count answers err
  count=$(grep -E "^$name adiabat [0-9]+$" "$table" | cut -d' ' -f3)
  [ -n "$count" ] || return 1
  read -r -a answers <<<"$(sed -n 's/^answers //p' "$table")"
  err=$(sed -n 's/^err //p' "$table")
  [ "$count" -le "${#answers[@]}" ] || return 1
  [ "$count" = 0 ] || printf '%s\n' "${answers[@]:0:count}" >"$dir/stdin"
  head -n $((count + 1)) "${table}.prompts" >"$dir/expected.out"
  printf '%s\n' "$err" >"$dir/expected.err"
  echo 24 >"$dir/expected.status"
}

case ${1:-} in
  names)
    [ $# = 2 ] || { echo "usage: $0 names TABLE" >&2; exit 2; }
    names "$2" ;;
  expand)
    [ $# = 4 ] || { echo "usage: $0 expand TABLE NAME DIR" >&2; exit 2; }
    table=$2 name=$3 dir=$4
    mkdir -p "$dir" || exit 2
    : >"$dir/stdin"
    : >"$dir/expected.out"
    : >"$dir/expected.err"
    if [ "$(basename "$table")" = end_of_input ]; then
      expand_end_of_input "$table" "$name" "$dir"
    else
      expand_refusal "$table" "$name" "$dir"
    fi || { echo "$0: no case '$name' in $table" >&2; exit 2; } ;;
  *)
    echo "usage: $0 names TABLE | expand TABLE NAME DIR" >&2
    exit 2 ;;
esac
