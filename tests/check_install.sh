#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the usual layout: both
# programs under bin/, both manual pages under share/man/man1/, and that each
# page renders without a warning.
#
#   check_install.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
failed=0
for program in adiabat adiabat-sweep; do
  [ -x "$prefix/bin/$program" ] || { echo "missing bin/$program"; failed=1; }
done
"$prefix/bin/adiabat" --version | grep -qx "adiabat [0-9][0-9.]*" || { echo "bin/adiabat --version"; failed=1; }
for page in adiabat adiabat-sweep; do
  file="$prefix/share/man/man1/$page.1"
  if [ ! -f "$file" ]; then
    echo "missing share/man/man1/$page.1"; failed=1; continue
  fi
  if command -v groff >/dev/null; then
    warnings=$(groff -ww -z -man "$file" 2>&1)
    [ -z "$warnings" ] || { echo "$page.1: $warnings"; failed=1; }
  fi
  grep -q '@PROJECT_VERSION@' "$file" && { echo "$page.1: version not filled in"; failed=1; }
done
exit $failed
