#!/usr/bin/env bash
# The desktop program's own cost of Run all, against the processing road it runs, on the crowded
# 16 x 32768 set and the large 64 x 131072 set of bench_viza_processing. For each set and
# repetition a fresh tarnik on a display of its own (Xvfb) opens the set through its File menu and
# runs Run all (Ctrl+A) twice: the first Run all after File > Open, which a chemist waits for,
# and one after it. Each is measured from the key press until the program is idle again, as the
# processor time of the program (every thread), and compared with the processor time of the FID
# script and the VIZA line headless on the same set (BM_Road) in a fresh process of its own, run
# just before the first Run all: its first run against tarnik's first Run all, its second against
# the second. The
# program's peak resident memory is compared with the data tree's own size after the road, every
# snapshot included: all of its arrays, and the part of them that the headless road has in memory.
#   bash bench/desktop_run_all.sh
#   BENCH_CPU=5 BENCH_REPETITIONS=9 BENCH_SETS="crowded" bash bench/desktop_run_all.sh
#   BENCH_SCREENSHOT=/path/large.png bash bench/desktop_run_all.sh   (the large set after Run all)
# Needs xvfb, xdotool and, for the screenshot, imagemagick (bash setup.sh test installs them). The
# machine may be shared: both programs run on the same core, in turns, and the load is printed
# with each pair.
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=${BENCH_CPU:-$(($(nproc) - 1))}
repetitions=${BENCH_REPETITIONS:-5}
read -r -a sets <<<"${BENCH_SETS:-crowded large}"
screenshot=${BENCH_SCREENSHOT:-}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null ||
    { echo "bench/desktop_run_all.sh needs $tool (bash setup.sh test installs it)" >&2; exit 2; }
done
if [ -n "$screenshot" ] && ! command -v import >/dev/null; then
  echo "bench/desktop_run_all.sh needs imagemagick for the screenshot" >&2
  exit 2
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON -DVELMORA_TESTS=OFF -DVELMORA_SANITIZE=OFF \
  >/dev/null
cmake --build build-bench -j "$jobs" --target tarnik bench_viza_processing >/dev/null

work=$(mktemp -d)
displayfd=$(mktemp)
xvfb="" tarnik=""
cleanup() {
  [ -n "$tarnik" ] && kill "$tarnik" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work" "$displayfd"
}
trap cleanup EXIT
build-bench/bench/bench_viza_processing --data="$work" --generate-only

# Nanoseconds on the processor of every thread of a process.
processor_ns() {
  local total=0 t
  for t in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$t" && total=$((total + run))
  done
  echo "$total"
}

# Waits until the process has used less than 2 ms of processor in 0.5 s, and prints its
# processor time at the start of that quiet half second.
wait_idle() {
  local before now
  before=$(processor_ns "$1")
  while sleep 0.5; now=$(processor_ns "$1"); ((now - before > 2000000)); do before=$now; done
  echo "$before"
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfd")"
program="$PWD/build-bench/tarnik"

# A fresh tarnik that opens the set's "ser" through File > Open VIZA data: sets $tarnik, $main
# and $opened_us, the processor microseconds from the Return in the file chooser until idle.
open_set() {
  local folder="$work/$1" start end chooser
  (cd "$folder" && exec taskset -c "$cpu" "$program" >/dev/null 2>&1) &
  tarnik=$!
  main=$(xdotool search --sync --onlyvisible --name '^Tarnik ' | head -1)
  xdotool windowfocus --sync "$main"
  wait_idle "$tarnik" >/dev/null
  xdotool key alt+f Down Down Return   # File > Open VIZA data
  chooser=$(xdotool search --sync --onlyvisible --name '^Specify an existing Bruker data file' | head -1)
  xdotool windowfocus --sync "$chooser"
  xdotool type --delay 50 "$folder/ser"
  start=$(processor_ns "$tarnik")
  xdotool key Return
  end=$(wait_idle "$tarnik")
  opened_us=$(((end - start) / 1000))
}

# Run all (Ctrl+A): sets $run_us, the processor microseconds from the key press until idle.
run_all() {
  local start end
  xdotool windowfocus --sync "$main"
  start=$(processor_ns "$tarnik")
  xdotool key ctrl+a
  end=$(wait_idle "$tarnik")
  run_us=$(((end - start) / 1000))
}

close_tarnik() {
  kill "$tarnik" 2>/dev/null
  wait "$tarnik" 2>/dev/null || true
  tarnik=""
}

# The headless road in a fresh process of its own, two runs: prints the processor seconds of the
# first and of the second, and the data tree's megabytes (all arrays, and those in memory).
headless_road() {
  taskset -c "$cpu" build-bench/bench/bench_viza_processing --data="$work" --benchmark_filter="BM_Road/$1" \
    --benchmark_repetitions=2 --benchmark_out="$work/road.json" --benchmark_out_format=json >/dev/null 2>&1
  /usr/bin/python3 -c '
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
print(runs[0]["road_cpu_s"], runs[-1]["road_cpu_s"], runs[-1]["tree_MB"], runs[-1]["tree_resident_MB"])' "$work/road.json"
}

for set in "${sets[@]}"; do
  echo "== $set: processor time on core $cpu of the headless road (FID script + VIZA line, a fresh process), then"
  echo "   of a fresh tarnik: File > Open, then Run all (Ctrl+A) twice, each from the key press until idle"
  rows=()
  for ((i = 1; i <= repetitions; ++i)); do
    open_set "$set"
    # The headless road runs just before the Run all it is compared with, so that both meet the
    # same load and the same memory: on a virtual machine, memory the system has left unused for
    # a few seconds is given back to the host, which must find it again at the first touch, at many
    # times the cost. A road run first, not counted, takes that cost for both.
    headless_road "$set" >/dev/null
    read -r road_first road_again tree resident < <(headless_road "$set")
    run_all
    first_us=$run_us
    if [ -n "$screenshot" ] && [ "$set" = large ] && ((i == 1)); then
      import -window "$main" "$screenshot"
      echo "screenshot of the large set after Run all: $screenshot"
    fi
    run_all
    again_us=$run_us
    peak_kb=$(awk '/VmHWM/ {print $2}' /proc/"$tarnik"/status)
    close_tarnik
    rows+=("$road_first $road_again $opened_us $first_us $again_us $peak_kb $tree $resident")
    echo "run $i: road ${road_first:0:5} s then ${road_again:0:5} s; tarnik open $((opened_us / 1000)) ms," \
      "Run all $((first_us / 1000)) ms then $((again_us / 1000)) ms, peak $((peak_kb / 1024)) MB;" \
      "load $(cut -d' ' -f1-3 /proc/loadavg)"
  done
  printf '%s\n' "${rows[@]}" | /usr/bin/python3 -c '
import statistics, sys
rows = [[float(v) for v in line.split()] for line in sys.stdin if line.strip()]
median = statistics.median
def column(k, scale=1.0):
    return [r[k] * scale for r in rows]
def spread(values, unit="s"):
    return f"{median(values):.3f} {unit} ({min(values):.3f}-{max(values):.3f})"
road_first, road_again = column(0), column(1)
opened, first, again = column(2, 1e-6), column(3, 1e-6), column(4, 1e-6)
peak, tree, resident = median(column(5, 1 / 1024)), median(column(6)), median(column(7))
print(f"headless road, processor:     first run {spread(road_first)}, second {spread(road_again)}")
print(f"tarnik, processor:            File > Open {spread(opened)}; Run all first {spread(first)}, second {spread(again)}")
for label, desktop, road, target in (("first", first, road_first, "at most 1.5 on the crowded set, 2 on the large"),
                                     ("second", again, road_again, "")):
    ratios = [d / r for d, r in zip(desktop, road)]
    print(f"Run all / road, {label:6s}: median of the {len(ratios)} pairs {median(ratios):.2f} "
          f"({min(ratios):.2f}-{max(ratios):.2f}), of the medians {median(desktop) / median(road):.2f}"
          + (f" (target {target})" if target else ""))
print(f"tarnik peak resident memory {peak:.0f} MB; the data tree with its snapshots {tree:.0f} MB, of which the "
      f"headless road has {resident:.0f} MB in memory: the peak is {peak - tree:+.0f} MB from the tree (target at most +50)")
'
done
