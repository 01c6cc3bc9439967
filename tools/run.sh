#!/usr/bin/env bash
# Builds the zelltimeline program in its own build folder and opens the example timeline the
# project ships with it: a copy of the example, in a new temporary folder, is upgraded from
# XML to a package beside it, and the package is opened again. Prints where the package is.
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

example="Resources/Examples/Lighthouse Restoration.zell2"
work=$(mktemp -d "${TMPDIR:-/tmp}/zelltimeline.XXXXXX")
cp "$example" "$work/"
copy="$work/$(basename "$example")"

echo "Opening $copy"
package=$("$program" open "$copy")
if [ -z "$package" ] || [ ! -f "$package" ]; then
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
echo "The example timeline, upgraded to a package (its original kept beside it as a backup):"
echo "$package"
web="$work/web"
if ! "$program" export-web "$package" --out "$web" >/dev/null; then
  echo "The package could not be exported for the web." >&2
  exit 1
fi
echo
echo "The timeline exported for the web (open zelltimeline.html in a browser):"
echo "$web"
