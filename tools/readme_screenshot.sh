#!/usr/bin/env bash
# Takes the README's screenshot: Tarnik on a display of its own (Xvfb), the example folder
# opened through the File menu by its full path and processed with Run all (Ctrl+A), the main
# window saved as a PNG once it shows the processed set. Needs xvfb, xdotool and imagemagick
# (bash setup.sh test installs them).
#   bash tools/readme_screenshot.sh [BUILD_FOLDER] [OUTPUT]   (defaults: build, docs/tarnik-main-window.png)
# The program runs as a copy in a folder of this run's own, beside a configuration file that
# holds nothing: the picture shows the default settings, never a Setup saved beside the
# program in the build folder, and the run leaves that folder's configuration as it was.
# Ends with a message and exit code 1, writing nothing, when the window does not show the set.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=${1:-build}
output=${2:-docs/tarnik-main-window.png}
program="$top/$build/tarnik"
example="$top/examples/viza-1H/ser"
[ -x "$program" ] || { echo "no program at $program: build it first (bash setup.sh run)" >&2; exit 1; }
[ -f "$example" ] || { echo "no example set at $example" >&2; exit 1; }
version=$(sed -n 's/^project(Tarnik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
title="Tarnik $version"

fail() {
  echo "readme_screenshot: $*; nothing written" >&2
  exit 1
}

displayfd=$(mktemp)
shot=$(mktemp --suffix=.png)
own=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
tarnik=""
cleanup() {
  [ -n "$tarnik" ] && kill "$tarnik" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -f "$displayfd" "$shot"
  rm -rf "$own"
}
trap cleanup EXIT
# The program reads its configuration beside itself, and where there is none there, in the
# current folder and along PATH: the copy's own empty one ends the search.
cp "$program" "$own/tarnik"
printf 'VuDuv Configuration\r\n' >"$own/Tarnik.config"
for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
[ -s "$displayfd" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$displayfd")"

# The id of the visible window whose name matches, waiting up to $2 seconds; empty when none.
window() {
  local id=""
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && break
    kill -0 "$tarnik" 2>/dev/null || break
    sleep 0.1
  done
  echo "$id"
}

# Pixels of the picture $shot in the area $1 (WxH+X+Y) that are neither white nor light grey.
marked() {
  convert "$shot" -crop "$1" +repage -depth 8 txt:- |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '{ white = $1 > 240 && $2 > 240 && $3 > 240; grey = $1 == $2 && $2 == $3 && $1 > 180
           if (!white && !grey) n++ } END { print n + 0 }'
}

# Waits up to $2 seconds until no visible window's name matches; false when one still does.
gone() {
  for _ in $(seq $(($2 * 10))); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ] && return 0
    sleep 0.1
  done
  return 1
}

"$own/tarnik" &
tarnik=$!
main=$(window "^$title\$" 60)
[ -n "$main" ] || fail "no window titled $title"
xdotool windowfocus --sync "$main" key alt+f Down Down Return   # File > Open VIZA data
chooser=$(window '^Specify an existing Bruker data file' 30)
[ -n "$chooser" ] || fail "no file chooser after File > Open VIZA data"
# The chooser opens in the last or the home folder: the full path names the set wherever it is.
xdotool windowfocus --sync "$chooser" type --delay 100 "$example"
xdotool windowfocus --sync "$chooser" key Return
gone '^Specify an existing Bruker data file' 30 || fail "the file chooser did not take $example"
# The load's answer: the set in the window (the status bar's nucleus field, which the empty
# window does not have), or a message box, which only a refusal brings up here.
loaded=""
deadline=$((SECONDS + 30))
while [ -z "$loaded" ] && [ "$SECONDS" -lt "$deadline" ]; do
  [ -n "$(xdotool search --onlyvisible --name '^Tarnik$' 2>/dev/null || true)" ] &&
    fail "Tarnik refused to load $example: a message box came up in place of the set"
  kill -0 "$tarnik" 2>/dev/null || fail "the program ended while it loaded $example"
  import -window "$main" "$shot"
  if [ "$(marked 40x10+5+660)" -gt 100 ]; then loaded=1; else sleep 0.1; fi
done
[ -n "$loaded" ] || fail "the window did not show $example within 30 s of its load"
# Processing > Run all. The program takes keys again once it is done: Escape's quit question
# comes after the processing, and its own Escape ("No") keeps the program.
xdotool windowfocus --sync "$main" key ctrl+a
xdotool windowfocus --sync "$main" key Escape
question=$(window '^Tarnik$' 300)
[ -n "$question" ] || fail "no quit question after Run all (did the processing end?)"
xdotool windowfocus --sync "$question" key Escape
gone '^Tarnik$' 20 || fail "the quit question stayed open"
kill -0 "$tarnik" 2>/dev/null || fail "the program ended"
import -window "$main" "$shot"

# The window must show the processed set: the 2D map of the diffusion transform draws one
# strip for each of its 128 rows, so nearly every row of the map's column at x = 230 is
# coloured (the splash screen and an empty window have a few at most), and the projection
# (left) and the spectrum (right) draw curves.
size=$(identify -format '%wx%h' "$shot")
[ "$size" = 1000x700 ] || fail "the main window is $size, not 1000x700"
strips=$(marked 1x620+230+30)
projection=$(marked 145x620+5+30)
spectrum=$(marked 490x620+505+30)
[ "$strips" -ge 120 ] || fail "the window does not show the set: $strips of 620 rows of the 2D map coloured, 120 wanted"
[ "$projection" -gt 200 ] || fail "the window shows no projection ($projection pixels drawn)"
[ "$spectrum" -gt 1000 ] || fail "the window shows no spectrum ($spectrum pixels drawn)"

mkdir -p "$(dirname "$output")"
cp "$shot" "$output"
echo "Wrote $output"
