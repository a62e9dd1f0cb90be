# SPDX-License-Identifier: MIT
# Sourced by the scripts: installs the Debian packages that are missing, and nothing else.

# The packages every build needs.
WRENNET_BUILD_PACKAGES=(g++ cmake ninja-build qt6-base-dev libicu-dev)
# The packages the running program needs and a build does not: the font for the Chinese glyphs
# and Qt's translations, for Qt's own words (a text field's menu, a box's buttons).
WRENNET_RUN_PACKAGES=(fonts-noto-cjk qt6-translations-l10n)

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

# Configures and builds one build directory under build/. The options of the last configure
# are kept in it, in configured-with, and it is configured again, from an empty cache, when they
# differ: cmake would otherwise keep the cached values and a changed or dropped -D would be
# ignored without a word. A configure that fails leaves none, so the next one starts afresh.
build_tree() {
    local dir=$1; shift
    local top build options
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build=$top/build/$dir
    options=$(printf '%q ' "$@")
    if [ ! -f "$build/build.ninja" ] || [ "$options" != "$(cat "$build/configured-with" 2>/dev/null)" ]; then
        rm -f "$build/configured-with"
        cmake --fresh -S "$top" -B "$build" -G Ninja "$@" || return
        printf '%s\n' "$options" >"$build/configured-with"
    fi
    cmake --build "$build"
}
