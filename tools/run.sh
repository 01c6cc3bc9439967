#!/usr/bin/env bash
# Builds the zelltimeline program in its own build folder and makes a new timeline from the
# example the project ships with it, as the welcome screen does: the example is read, saved
# as a package in a new temporary folder, and the package is opened again. Prints where the
# package is.
# Installs what is missing without asking when run as root. Writes nothing into the clone
# outside build-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/packages.sh
zell_install_missing "${zell_build_packages[@]}" clang lld

build=build-run
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZELL_TESTS=OFF -DZELL_BENCH=OFF -DZELL_FUZZ=OFF -DZELL_SANITIZE=OFF >/dev/null
cmake --build "$build" --target zelltimeline
program="$PWD/$build/bin/zelltimeline"

work=$(mktemp -d "${TMPDIR:-/tmp}/zelltimeline.XXXXXX")
target="$work/Lighthouse Restoration.zellzip"

echo "Making a new timeline from the example \"Lighthouse Restoration\""
package=$("$program" example "Lighthouse Restoration.zell2" --out "$target")
if [ "$package" != "$target" ] || [ ! -f "$package" ]; then
  echo "The example was not saved as a package." >&2
  exit 1
fi
echo "Opening $package"
again=$("$program" open "$package")
if [ "$again" != "$package" ]; then
  echo "The package did not open as itself." >&2
  exit 1
fi
echo
echo "A new timeline made from the shipped example (the example itself is unchanged):"
echo "$package"
web="$work/web"
if ! "$program" export-web "$package" --out "$web" >/dev/null; then
  echo "The package could not be exported for the web." >&2
  exit 1
fi
echo
echo "The timeline exported for the web (open zelltimeline.html in a browser):"
echo "$web"
