#!/usr/bin/env bash
# Installs the build into a temporary folder, moves the tree elsewhere, and imports the Python module from there:
# it must find the host library and the plug-in module of the moved tree, nothing of the build folder.
# usage: installed_tree_test.sh CMAKE BUILD_DIR PYTHON
set -euo pipefail
cmake_command=$1 build_dir=$2 python=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installed_tree_test (python): $*" >&2; exit 1; }

printed=$("$cmake_command" --install "$build_dir" --prefix "$scratch/first")
# Not through a pipe: grep -q leaves at the first match, and echo, which writes line by line, would then be killed
# by SIGPIPE, which pipefail makes this line's failure (seen on a busy machine).
grep -q "huewright Python module: $scratch/first/lib/python3/dist-packages" <<<"$printed" ||
  fail "the install did not print where the Python module went"
mkdir "$scratch/elsewhere"
mv "$scratch/first" "$scratch/elsewhere/moved"
moved="$scratch/elsewhere/moved"
unset LD_LIBRARY_PATH HUEWRIGHT_MODULE
export PYTHONPATH="$moved/lib/python3/dist-packages"
cd "$scratch"
help_text=$("$python" -c "import huewright; help(huewright.Grade)") || fail "help(huewright.Grade) failed"
grep -q "One Huewright map" <<<"$help_text" || fail "help(huewright.Grade) shows no documentation"
check='
import sys, huewright
assert huewright.__file__.startswith(sys.argv[1]), huewright.__file__
assert huewright.module_path() == sys.argv[1] + "/bin/huewright.dlt", huewright.module_path()
answer = huewright.Grade(globalOperation="Screen").eval([[0.5, 0.5, 0.5, 1]], [[0.5, 0.5, 0.5, 1]])
assert answer.tolist() == [[0.75, 0.75, 0.75, 1.0]], answer
for line in open("/proc/self/maps"):
    assert "libhost_sdk" not in line or sys.argv[1] in line, line
'
"$python" -c "$check" "$moved" || fail "the moved module does not grade from its own tree"
echo "installed_tree_test (python): the moved module imports and grades"
