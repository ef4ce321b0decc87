#!/usr/bin/env bash
# The desktop program's own cost of Run all, against the processing road it runs: tarnik on a
# display of its own (Xvfb) opens the crowded 16 x 32768 set of bench_viza_processing through
# its File menu and runs Run all (Ctrl+A) several times. Each run is measured from the key
# press until the program is idle again, as the processor time of the program (every thread),
# and compared with the processor time of the FID script and the VIZA line headless on the
# same set (BM_Road/crowded), measured just before each Run all. The program's peak resident
# memory is compared with the data tree's own size after the road, every snapshot included.
#   bash bench/desktop_run_all.sh
#   BENCH_CPU=5 BENCH_REPETITIONS=9 bash bench/desktop_run_all.sh
# Needs xvfb and xdotool (bash setup.sh test installs them). The machine may be shared: both
# programs run on the same core, in turns, and the load is printed with each pair.
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=${BENCH_CPU:-$(($(nproc) - 1))}
repetitions=${BENCH_REPETITIONS:-5}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null ||
    { echo "bench/desktop_run_all.sh needs $tool (bash setup.sh test installs it)" >&2; exit 2; }
done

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
folder="$work/crowded"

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
(cd "$folder" && exec taskset -c "$cpu" "$program") &
tarnik=$!
main=$(xdotool search --sync --onlyvisible --name '^Tarnik ' | head -1)
xdotool windowfocus --sync "$main"
wait_idle "$tarnik" >/dev/null
xdotool key alt+f Down Down Return   # File > Open VIZA data
chooser=$(xdotool search --sync --onlyvisible --name '^Specify an existing Bruker data file' | head -1)
xdotool windowfocus --sync "$chooser"
xdotool type --delay 50 "$folder/ser"
xdotool key Return
wait_idle "$tarnik" >/dev/null

# The headless road, in a process of its own just before each Run all so that both meet the same
# load: the second of two runs, which starts from the data as loaded after a first one, as a
# Run all after another does. Prints its processor seconds and the data tree's megabytes.
headless_road() {
  taskset -c "$cpu" build-bench/bench/bench_viza_processing --data="$work" --benchmark_filter=BM_Road/crowded \
    --benchmark_repetitions=2 --benchmark_out="$work/road.json" --benchmark_out_format=json >/dev/null 2>&1
  /usr/bin/python3 -c '
import json, sys
last = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"][-1]
print(last["road_cpu_s"], last["tree_MB"])' "$work/road.json"
}

echo "== processor time on core $cpu: the headless road (FID script + VIZA line), then tarnik's Run all"
echo "   (Ctrl+A) from the key press until idle"
runs=() roads=() tree=0
for ((i = 1; i <= repetitions; ++i)); do
  read -r road tree < <(headless_road)
  xdotool windowfocus --sync "$main"
  start=$(processor_ns "$tarnik")
  xdotool key ctrl+a
  end=$(wait_idle "$tarnik")
  runs+=("$(((end - start) / 1000))")
  roads+=("$road")
  echo "run $i: road ${road:0:5} s, Run all $(((end - start) / 1000000)) ms, load $(cut -d' ' -f1-3 /proc/loadavg)"
done
peak_kb=$(awk '/VmHWM/ {print $2}' /proc/"$tarnik"/status)

/usr/bin/python3 - "$tree" "$peak_kb" "${runs[*]}" "${roads[*]}" <<'EOF'
import statistics, sys
tree, peak = float(sys.argv[1]), int(sys.argv[2]) / 1024
desktop = [int(us) / 1e6 for us in sys.argv[3].split()]
road = [float(s) for s in sys.argv[4].split()]
median = statistics.median
ratios = [d / r for d, r in zip(desktop, road)]
print(f"headless road, processor:  {median(road):.3f} s ({min(road):.3f}-{max(road):.3f})")
print(f"tarnik Run all, processor: {median(desktop):.3f} s ({min(desktop):.3f}-{max(desktop):.3f})")
print(f"Run all / road: median of the {len(ratios)} pairs {median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f}), "
      f"of the medians {median(desktop) / median(road):.2f} (target at most 1.5)")
print(f"tarnik peak resident memory {peak:.0f} MB, the data tree with its snapshots {tree:.0f} MB: "
      f"{peak - tree:.0f} MB above the tree (target at most 100)")
EOF
