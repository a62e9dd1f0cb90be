#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the program into a temporary prefix and builds its Debian package; both must hold
# the program beside its library, the menu entry, the metadata and the icons, and both must
# start from the menu entry's Exec line and open the bundled library.
# usage: install_and_package.sh <build directory>
set -euo pipefail
build=$1
work=$(mktemp -d)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/run_processes.sh"
source "$here/../support/virtual_display.sh"
cleanup() { kill $(jobs -p) $(run_processes) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

app_id=$(sed -n 's/^WRENNET_APP_ID:STRING=//p' "$build/CMakeCache.txt")

start_display 1024x768

# check_tree ROOT LIBDIR: the files of an installation under ROOT.
check_tree() {
    local root=$1 libdir=$2
    for path in bin/wrennet "$libdir/wrennet/wrennet" "$libdir/wrennet/List.txt" "$libdir/wrennet/txt/1.txt" \
                "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
                "share/icons/hicolor/scalable/apps/$app_id.svg"; do
        [ -e "$root/$path" ] || fail "$root: missing $path"
    done
    for size in 16 24 32 48 64 128 256; do
        [ -f "$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png" ] || fail "$root: missing ${size}px icon"
    done
    [ -L "$root/bin/wrennet" ] || fail "$root: bin/wrennet is not a link"
    desktop-file-validate "$root/share/applications/$app_id.desktop" || fail "desktop file does not validate"
    appstreamcli validate --no-net --pedantic "$root/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 \
        || { cat "$work/appstream.log"; fail "metainfo does not validate"; }
}

# run_from_menu ROOT: starts the Exec line with ROOT/bin on PATH; the window must open with
# the bundled titles and no error box.
run_from_menu() {
    local root=$1 exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$root/share/applications/$app_id.desktop")
    # On a session bus of its own, with a home of its own: without a bus, libdbus would start
    # one (dbus-x11's autolaunch) that outlives the run and writes into the user's home.
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    (cd / && env -i PATH="$root/bin:/usr/bin:/bin" DISPLAY="$DISPLAY" HOME="$work/home" \
        XDG_RUNTIME_DIR="$work/runtime" "$run_mark" dbus-run-session -- \
        env QT_QPA_PLATFORM=xcb $exec_line >/dev/null 2>&1) &
    local run=$! window=
    for _ in $(seq 600); do
        window=$(xdotool search --name '^Wrennet1' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    sleep 0.3
    [ -n "$window" ] || fail "$root: no window from '$exec_line'"
    # An error box (a missing library) would be a second window captioned just "Wrennet".
    if xdotool search --onlyvisible --name '^Wrennet$' >/dev/null 2>&1; then fail "$root: an error box opened"; fi
    kill $(run_processes) 2>/dev/null || true
    wait "$run" 2>/dev/null || true
    expect_no_process_left || fail "$root: processes outlived the program"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
check_tree "$work/prefix" "$libdir"
run_from_menu "$work/prefix"
outside=$(grep -v "^$work/prefix/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/wrennet_*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
    [ "$(dpkg-deb -f "$deb" Package)" = wrennet ] || fail "package name"
    [ "$(dpkg-deb -f "$deb" Version)" = 1.0.20131109 ] || fail "package version $(dpkg-deb -f "$deb" Version)"
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -f "$deb" Depends | grep -q 'libicu' || fail "Depends lacks ICU: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -f "$deb" Recommends | grep -q 'fonts-noto-cjk' || fail "Recommends lacks the CJK font"
    dpkg-deb -f "$deb" Recommends | grep -q 'qt6-translations-l10n' || fail "Recommends lacks Qt's translations"
    if command -v lintian >/dev/null; then
        lintian "$deb" >"$work/lintian.log" 2>&1 || true
        ! grep -q '^E:' "$work/lintian.log" || { cat "$work/lintian.log"; fail "lintian reports errors"; }
    fi
    dpkg-deb -x "$deb" "$work/deb"
    check_tree "$work/deb/usr" "$libdir"
    run_from_menu "$work/deb/usr"
else
    fail "no package built"
fi

[ "$failures" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
