# Sourced by the build scripts: installs the Debian packages named that are missing, without
# asking; as another user it names them and fails instead.
zell_install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this as root, or install them first." >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# What every build of the program needs.
zell_build_packages=(build-essential cmake ninja-build pkg-config
                     libjsoncpp-dev libtinyxml2-dev libminizip-dev zlib1g-dev uuid-dev libgd-dev
                     libcurl4-openssl-dev)
