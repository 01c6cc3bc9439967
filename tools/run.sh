#!/usr/bin/env bash
# Builds the zelltimeline program in its own build folder and makes a new timeline from the
# example the project ships with it, as the welcome screen does: the example is read, saved
# as a package in a new temporary folder, and the package is opened again. Prints where the
# package is.
# Installs what is missing without asking when run as root. Writes nothing into the clone
# outside build-run/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config clang lld
          libjsoncpp-dev libtinyxml2-dev libminizip-dev zlib1g-dev uuid-dev libgd-dev libcurl4-openssl-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root, or install them first." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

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
