# SPDX-License-Identifier: MIT
# Sourced by the scripts: installs the Debian packages that are missing, and nothing else.

# The packages every build needs.
WRENNET_BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev libicu-dev fonts-noto-cjk)

ensure_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Missing packages: ${missing[*]} (run as root or install sudo)" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures (once) and builds one build directory under build/.
build_tree() {
    local dir=$1; shift
    local top
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    if [ ! -f "$top/build/$dir/build.ninja" ]; then
        cmake -S "$top" -B "$top/build/$dir" -G Ninja "$@"
    fi
    cmake --build "$top/build/$dir"
}
