#!/usr/bin/env bash
# Installs the built tool into a temporary folder, moves the whole tree elsewhere, and renders from there: the
# installed files must find each other by run paths relative to themselves, not through the build folder.
# usage: installed_tree_test.sh CMAKE BUILD_DIR BUILT_TOOL
set -euo pipefail
cmake_command=$1 build_dir=$2 built_tool=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "installed_tree_test: $*" >&2; exit 1; }

"$cmake_command" --install "$build_dir" --prefix "$scratch/first" >/dev/null
mkdir "$scratch/elsewhere"
mv "$scratch/first" "$scratch/elsewhere/moved"
tool="$scratch/elsewhere/moved/bin/huewright"
[ -x "$tool" ] || fail "no tool at $tool"

# Nothing may come from the build folder: the host library resolves inside the moved tree.
unset LD_LIBRARY_PATH HUEWRIGHT_MODULE
resolved=$(ldd "$tool" | awk '/libhost_sdk/ {print $3}')
case "$resolved" in
  "$scratch/elsewhere/moved/"*) ;;
  *) fail "libhost_sdk.so resolves to '$resolved', not inside the moved tree" ;;
esac

"$tool" --version | grep -q '^huewright ' || fail "--version printed nothing"
"$tool" render --quiet --preset demo --size 96x54 -o "$scratch/installed.png" || fail "the moved tool cannot render"
"$built_tool" render --quiet --preset demo --size 96x54 -o "$scratch/built.png"
cmp -s "$scratch/installed.png" "$scratch/built.png" || fail "the moved tool renders differently from the built one"
sample='0.5 0.5 0.5 1  0.5 0.5 0.5 1  0 0 0 1'
[ "$(echo "$sample" | "$tool" eval --set globalOperation=Screen)" = "0.75 0.75 0.75 1" ] || fail "eval answers wrongly"
echo "installed_tree_test: the moved tree runs"
