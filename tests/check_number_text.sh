#!/usr/bin/env bash
# Numbers become text in text/ only: no other source of the programs calls
# std::to_chars, snprintf or a string stream. Prints every such line and fails.
#
#   check_number_text.sh [REPOSITORY_ROOT]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
layers=$(sed -n 's/^  \[\([a-z_]*\)\]=.*/\1/p' tests/check_layers.sh | grep -vx text)
# shellcheck disable=SC2086
if grep -nE 'to_chars|snprintf|stringstream' $(find $layers -type f \( -name '*.h' -o -name '*.cpp' \) | sort); then
  echo "numbers become text through text/numbers.h"
  exit 1
fi
exit 0
