#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers), runs every one on one core with
# repetitions and prints their ratios: the Fourier transform against FFTW, the matrix routines
# and the SVD against LAPACK, and the processing road (the import, the FID script and the VIZA
# line on 32 x 32768 generated data, in both gradient modes, on a crowded 16 x 32768 set, with
# baseline mode PcBc beside the default, on a large 64 x 131072 set, and on sets of 16 x 8192,
# 32768 and 131072 points whose lines cover three quarters of the width, with either baseline
# mode) and the VIZA transform
# alone against the NumPy/SciPy script in bench/viza_processing.py, run on the same data by this
# command.
# Each set of the road runs in fresh processes (as many as repetitions), each process importing
# the set and running the road three times: the first run, the one a chemist waits for after
# opening the set, is printed beside the runs after it, with the import, the FID script and the
# VIZA line apart, the peak memory and the data tree's own size.
#   bash bench/run.sh
#   BENCH_CPU=5 BENCH_REPETITIONS=9 bash bench/run.sh
# Times are medians of the repetitions; the machine may be shared, so compare ratios, which
# put both sides of a comparison under the same load.
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=${BENCH_CPU:-$(($(nproc) - 1))}
repetitions=${BENCH_REPETITIONS:-5}
jobs=$(($(nproc) < 6 ? $(nproc) : 6))

missing=()
for p in g++ cmake make libbenchmark-dev libfftw3-dev liblapack-dev python3-numpy python3-scipy; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bench/run.sh needs: apt-get install -y ${missing[*]}" >&2
  exit 2
fi
# The matrix benchmarks (inversion, eigen-decomposition, SVD, spin simulation) compare with the
# reference LAPACK and with OpenBLAS on one thread, each loaded from its own folder; without
# OpenBLAS they compare with the reference LAPACK alone.
if ! dpkg-query -W -f='${Status}' libopenblas0-serial libopenblas0-pthread 2>/dev/null | grep -q "install ok installed"; then
  echo "bench/run.sh: OpenBLAS not installed, the matrix benchmarks compare with LAPACK only" \
    "(apt-get install -y libopenblas0-serial)" >&2
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCH=ON -DVELMORA_TESTS=OFF -DVELMORA_SANITIZE=OFF
cmake --build build-bench -j "$jobs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
on_core=(taskset -c "$cpu")
repeat=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true --benchmark_color=false)

for program in build-bench/bench/bench_*; do
  [ "$(basename "$program")" = bench_viza_processing ] && continue
  echo "== $(basename "$program") (core $cpu, $repetitions repetitions)"
  "${on_core[@]}" "$program" "${repeat[@]}"
done

echo "== bench_viza_processing: the processing road and the VIZA transform against NumPy/SciPy"
build-bench/bench/bench_viza_processing --data="$work" --generate-only
# One process per set and repetition, so that each run the road first on memory fresh from the
# system and report its own peak memory; every run is kept in the JSON files.
road_files=()
for mode in ramp list crowded pcbc_crowded large cover_8192 pcbc_cover_8192 cover_32768 pcbc_cover_32768 \
  cover_131072 pcbc_cover_131072; do
  for ((p = 1; p <= repetitions; ++p)); do
    "${on_core[@]}" build-bench/bench/bench_viza_processing --data="$work" --benchmark_filter="BM_Road/$mode" \
      --benchmark_repetitions=3 --benchmark_color=false \
      --benchmark_out="$work/$mode.$p.json" --benchmark_out_format=json >/dev/null
    road_files+=("$work/$mode.$p.json")
  done
done
"${on_core[@]}" build-bench/bench/bench_viza_processing --data="$work" --benchmark_filter=BM_Transform \
  "${repeat[@]}" --benchmark_out="$work/transform.json" --benchmark_out_format=json
# NumPy on OpenBLAS where it is installed, whichever BLAS the system's alternative names: the
# faster reference is the yardstick.
for openblas in /usr/lib/x86_64-linux-gnu/openblas-pthread /usr/lib/x86_64-linux-gnu/openblas-serial; do
  if [ -e "$openblas/libblas.so.3" ]; then
    export LD_LIBRARY_PATH="$openblas${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    break
  fi
done
OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 "${on_core[@]}" /usr/bin/python3 bench/viza_processing.py "$work" \
  --repetitions "$repetitions" --compare "${road_files[@]}" "$work/transform.json"
