#!/usr/bin/env bash
# Takes the README's screenshot: Tarnik on a display of its own (Xvfb), the example folder
# opened through the File menu and processed with Run all (Ctrl+A), the main window saved as
# a PNG. Needs xvfb, xdotool and imagemagick (bash setup.sh test installs them).
#   bash tools/readme_screenshot.sh [BUILD_FOLDER] [OUTPUT]   (defaults: build, docs/tarnik-main-window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${1:-build}
output=${2:-docs/tarnik-main-window.png}
program="$top/$build/tarnik"
[ -x "$program" ] || { echo "no program at $program: build it first (bash setup.sh run)" >&2; exit 1; }

displayfd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
tarnik=""
cleanup() {
  [ -n "$tarnik" ] && kill "$tarnik" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -f "$displayfd"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfd")"

# The file chooser opens in the current folder: the example's, so that "ser" is all to type.
(cd examples/viza-1H && exec "$program") &
tarnik=$!
main=$(xdotool search --sync --onlyvisible --name '^Tarnik 1.0.483$' | head -1)
xdotool windowfocus --sync "$main"
sleep 0.5
xdotool key alt+f Down Down Return   # File > Open VIZA data
chooser=$(xdotool search --sync --onlyvisible --name '^Specify an existing Bruker data file' | head -1)
xdotool windowfocus --sync "$chooser"
xdotool type --delay 100 ser
xdotool key Return
sleep 2
xdotool windowfocus --sync "$main" key ctrl+a   # Processing > Run all
sleep 8
mkdir -p "$(dirname "$output")"
import -window "$main" "$output"
echo "Wrote $output"
