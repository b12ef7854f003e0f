#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `make install PREFIX=...` does,
# and imports the module from the interpreter's site directory under it, in
# a folder where no other adiabat module lies.
#
#   check_install_python.sh BUILD_DIR PYTHON SITE_DIR
set -u
build=$1 python=$2 site=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
ls "$prefix/$site"/adiabat.*.so >/dev/null 2>&1 || { echo "no module in $prefix/$site"; exit 1; }
cd "$prefix" || exit 1
PYTHONPATH="$prefix/$site" "$python" -c '
import adiabat, sys
assert adiabat.__file__.startswith(sys.argv[1]), adiabat.__file__
table = adiabat.sweep(fuel="METHANE", phi=1, dissociation="no")
assert table["T3_K"][0] > 2000, table
' "$prefix/$site" || { echo "the installed module does not import"; exit 1; }
