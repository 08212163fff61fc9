#!/usr/bin/env bash
# CPU the standalone uses with its editor open: starts it on a virtual display, lets it
# settle, reads its user+system time over a window and prints the share of one core.
# Runs it several times and prints the median last.
#   bench/editor-cpu.sh [app] [runs] [settle seconds] [window seconds]
# The app runs with a throw-away HOME, so no stored settings (or a stored audio device)
# take part and nothing of the user's is written.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
APP="${1:-$ROOT/build/Orvane7_artefacts/Release/Standalone/Orvane 7}"
RUNS="${2:-3}"
SETTLE="${3:-5}"
WINDOW="${4:-20}"

[ -x "$APP" ] || { echo "no standalone at $APP" >&2; exit 1; }

measure_once() {
    local home
    home="$(mktemp -d)"
    HOME="$home" APP="$APP" SETTLE="$SETTLE" WINDOW="$WINDOW" \
        xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
            ticks() { awk "{ print \$14 + \$15 }" "/proc/$1/stat"; }
            "$APP" >/dev/null 2>&1 &
            pid=$!
            sleep "$SETTLE"
            before=$(ticks "$pid")
            sleep "$WINDOW"
            after=$(ticks "$pid")
            kill "$pid"
            wait "$pid" 2>/dev/null || true
            awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v w="$WINDOW" \
                "BEGIN { printf \"%.2f\n\", 100 * d / hz / w }"'
    rm -rf "$home"
}

results=()
for ((i = 1; i <= RUNS; ++i)); do
    r="$(measure_once)"
    echo "run $i: $r % of a core"
    results+=("$r")
done
printf '%s\n' "${results[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "median: %s %% of a core\n", v[int((NR + 1) / 2)] }'
