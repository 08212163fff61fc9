#!/usr/bin/env bash
# Installs the Debian package the way a user does (apt-get install ./orvane7_*.deb),
# checks that hosts and commands find everything from the system paths alone, removes it
# with apt-get remove and checks that nothing of it is left. Changes the machine: run it
# as root (or with sudo) where the package may be installed and removed, as CI does.
#   tests/package/install-remove.sh BUILD_DIR
# BUILD_DIR holds the package, packaging/package.env and the built orvane_host_tests.
set -uo pipefail

BUILD="$(cd "${1:?usage: install-remove.sh BUILD_DIR}" && pwd)"
# shellcheck source=/dev/null
source "$BUILD/packaging/package.env" # ORVANE_PACKAGE_NAME, ORVANE_VERSION, ORVANE_LV2_URI
NAME="$ORVANE_PACKAGE_NAME"
DEB="$BUILD/${NAME}_${ORVANE_VERSION}_amd64.deb"
VST3="/usr/lib/vst3/Orvane 7.vst3"
LV2="/usr/lib/lv2/Orvane 7.lv2"
SHARED="/usr/share/$NAME"

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

failures=0
fail() { echo "[package-test] FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "[package-test] ok: $*"; }
check() { local what="$1"; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
not() { ! "$@"; }
quietly() { "$@" >/dev/null 2>&1; }
# Every pattern (a basic regular expression) matches some line of the text.
has_lines() { local text="$1" pattern; shift; for pattern; do grep -q -- "$pattern" <<<"$text" || return 1; done; }
only_under_usr() { ! grep -v -e '^\./$' -e '^\./usr/' <<<"$1" && ! grep -q '^\./usr/local' <<<"$1"; }
holds_shared_files() {
    test -d "$1/skins/amok" && test -f "$1/configs/guide_text.txt" && test "$(find "$1/presets/factory" -name "*.orv7preset" | wc -l)" -eq 8
}

installed() { dpkg-query -W -f='${Status}' "$NAME" 2>/dev/null | grep -q "install ok installed"; }

# A private home and working folder: nothing found there can stand in for the system paths.
SCRATCH="$(mktemp -d)"
cleanup() {
    installed && $SUDO apt-get remove -y -qq "$NAME" >/dev/null
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
in_scratch() { (cd "$SCRATCH" && env -u LV2_PATH -u VST3_PATH HOME="$SCRATCH" XDG_CONFIG_HOME="$SCRATCH/.config" "$@"); }

[ -f "$DEB" ] || { echo "[package-test] no package at $DEB (./run package builds it)" >&2; exit 1; }
echo "[package-test] $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB"

# ----------------------------------------------------------------------------- the package
control="$(dpkg-deb -f "$DEB")"
contents="$(dpkg-deb -c "$DEB" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub (/^ +/, ""); print }')"
check "package is $NAME $ORVANE_VERSION for amd64" \
    test "$(dpkg-deb -f "$DEB" Package Version Architecture | tr '\n' ' ')" = "Package: $NAME Version: $ORVANE_VERSION Architecture: amd64 "
check "shared-library dependencies declared (libc6, libasound2, libfreetype6, libx11-6)" \
    has_lines "$control" '^Depends:.*\blibc6\b' '^Depends:.*\blibasound2\b' '^Depends:.*\blibfreetype6\b' '^Depends:.*\blibx11-6\b'
check "everything under /usr, nothing under /usr/local" only_under_usr "$contents"

# ------------------------------------------------------------------------------- install
$SUDO apt-get install -y -qq "$DEB" || { echo "[package-test] apt-get install failed" >&2; exit 1; }
check "dpkg reports $NAME installed" installed
listed="$(dpkg -L "$NAME")"

for path in "$VST3/Contents/x86_64-linux/Orvane 7.so" "$LV2/manifest.ttl" /usr/bin/orvane7 /usr/bin/orvane7-render \
            /usr/share/applications/orvane7.desktop /usr/share/icons/hicolor/scalable/apps/orvane7.svg \
            /usr/share/man/man1/orvane7-render.1.gz /usr/share/man/man1/orvane7.1.gz "/usr/share/doc/$NAME/copyright" "/usr/share/doc/$NAME/changelog.gz"; do
    check "installed $path" test -e "$path"
done
# The bundles share one copy of the skins, configs and factory presets with the programs.
for resources in "$VST3/Contents/Resources" "$LV2/Resources" "$SHARED"; do
    check "$resources holds the skins, the configs and the 8 factory presets" holds_shared_files "$resources"
done
check "the newest changelog entry is $ORVANE_VERSION" \
    has_lines "$(zcat "/usr/share/doc/$NAME/changelog.gz" | head -n 1)" "^$NAME ($ORVANE_VERSION)"
if command -v desktop-file-validate >/dev/null; then
    check "desktop entry is valid" desktop-file-validate /usr/share/applications/orvane7.desktop
fi

# lilv's default search path includes /usr/lib/lv2; LV2_PATH and ~/.lv2 play no part here.
lv2="$(in_scratch lv2info "$ORVANE_LV2_URI" 2>&1)"
check "lv2info finds $ORVANE_LV2_URI in $LV2" \
    has_lines "$lv2" "Name: *Orvane 7" "file://${LV2// /%20}/"

# JUCE's VST3 hosting, as a DAW does it, on the installed bundle: it loads, describes
# itself, lists its programs and processes audio. The suite runs the long latency and
# recall tests on the built bundle already.
check "JUCE's VST3 host loads and runs $VST3" \
    env ORVANE_HOST_TEST_VST3="$VST3" xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/orvane_host_tests" --gtest_brief=1 \
        --gtest_filter='Formats/HostedPlugin.*/VST3:HostedVst3.*:-*ReportsTheMeasuredDelay*:*EveryRoute*:*StateSaved*'

check "orvane7-render is found on the PATH in /usr/bin" test "$(command -v orvane7-render)" = /usr/bin/orvane7-render
check "orvane7-render --version prints $ORVANE_VERSION" \
    test "$(in_scratch orvane7-render --version 2>&1)" = "orvane7-render $ORVANE_VERSION"
check "orvane7-render lists the factory programs" \
    has_lines "$(in_scratch orvane7-render --list-programs 2>&1)" "Punchy Master"
check "man -w finds orvane7-render(1)" test "$(man -w orvane7-render 2>&1)" = /usr/share/man/man1/orvane7-render.1.gz
check "the manual page documents the options" \
    has_lines "$(MANWIDTH=100 man -P cat orvane7-render 2>/dev/null)" "^SYNOPSIS" "--target-lufs" "--version" "^EXAMPLES"

# The standalone app started by name, as the desktop entry does, from an unrelated folder:
# with the debug log switched on, its first lines name the version and the configs it found.
mkdir -p "$SCRATCH/.config/Orvane 7"
echo "enabled=true" > "$SCRATCH/.config/Orvane 7/debug.conf"
in_scratch xvfb-run -a -s "-screen 0 1280x1024x24" timeout -s TERM 6 orvane7 >"$SCRATCH/standalone.out" 2>&1
status=$?
check "the standalone app runs until stopped (status $status)" test "$status" -eq 124
log="$(cat "$SCRATCH/.config/Orvane 7/debug/"instance_*.txt 2>/dev/null | tr -d '\r')"
check "the standalone app's debug log names version $ORVANE_VERSION" grep -qxF "=== Orvane 7 $ORVANE_VERSION debug log ===" <<<"$log"
check "the standalone app reads its configs from $SHARED" grep -qxF "configs=$SHARED/configs" <<<"$log"

# -------------------------------------------------------------------------------- remove
$SUDO apt-get remove -y -qq "$NAME" || fail "apt-get remove failed"
check "dpkg reports $NAME removed" not installed
left=0
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    # A folder other packages use (/usr/bin, /usr/lib/lv2, ...) stays; nothing of ours may.
    if [ -d "$path" ] && [ ! -L "$path" ] && [[ "$path" != *rvane* ]] && dpkg -S "$path" >/dev/null 2>&1; then
        continue
    fi
    if [ -d "$path" ] && [ ! -L "$path" ] && [[ "$path" != *rvane* ]] && [ -n "$(ls -A "$path")" ]; then
        continue # kept only because something else lives in it
    fi
    echo "[package-test] left behind: $path" >&2
    left=$((left + 1))
done <<<"$listed"
check "nothing of the package is left" test "$left" -eq 0
check "orvane7-render is gone from the PATH" not command -v orvane7-render
check "man no longer finds orvane7-render(1)" not quietly man -w orvane7-render
check "lv2info no longer finds the plug-in" not quietly in_scratch lv2info "$ORVANE_LV2_URI"

if [ "$failures" -ne 0 ]; then
    echo "[package-test] $failures check(s) failed" >&2
    exit 1
fi
echo "[package-test] all checks passed"
