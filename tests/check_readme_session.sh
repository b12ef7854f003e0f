#!/usr/bin/env bash
# The README's example session is a whole-program case: the answers it lists,
# fed to the program, give exactly the output it shows (each shown line is
# the record indented by four blanks; blank records keep their blank), and
# its one-line scripted session feeds those answers.
#
#   check_readme_session.sh PROGRAM README
set -u
program=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The two indented blocks of the section: the answers, then the output.
awk '
  /^## An example session/ { section = 1; next }
  section && /^## / { exit }
  section && /^    / { if (!inside) { block++; inside = 1 } print substr($0, 5) > (dir "/block" block); next }
  section && /^$/ { if (inside) print "" > (dir "/block" block); next }
  section { inside = 0 }
' dir="$work" "$readme"

[ -f "$work/block1" ] && [ -f "$work/block2" ] || { echo "the example session's blocks are missing"; exit 1; }
# Empty lines between blocks belong to neither; the output block ends before
# the paragraph that follows it.
sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$work/block1" >"$work/answers"
sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' "$work/block2" >"$work/expected"
# The one-line script the README gives feeds the same answers.
script=$(sed -n "s/^    printf '\\(.*\\)' | build\\/adiabat\$/\\1/p" "$readme")
[ -n "$script" ] || { echo "the README's scripted session is missing"; exit 1; }
printf '%b' "$script" >"$work/scripted"
cmp -s "$work/answers" "$work/scripted" || { echo "the README's scripted session feeds other answers than its example"; exit 1; }
"$program" <"$work/answers" >"$work/actual" 2>"$work/err"
status=$?
failed=0
[ $status = 0 ] || { echo "exit status $status"; cat "$work/err"; failed=1; }
if ! cmp -s "$work/expected" "$work/actual"; then
  echo "the README's example output differs from the program's:"
  diff -u "$work/expected" "$work/actual" | head -40
  failed=1
fi
exit $failed
