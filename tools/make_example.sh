#!/usr/bin/env bash
# Writes the example VIZA folder that ships in examples/: a 1H diffusion series of 16
# gradient steps with three components of distinct diffusion coefficients (2e-5, 5e-6 and
# 8e-7 cm^2/s), a tabulated digital-filter delay and a little noise.
#   bash tools/make_example.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target viza_generate >/dev/null
folder=examples/viza-1H
rm -rf "$folder"
"$build/tools/viza_generate" "$folder" \
  --blocks 16 --td 4096 --sw 5000 --bf1 400.13 --o1 1880 \
  --d20 0.1 --gmin 2 --gmax 50 \
  --grpdly-table 70.184 24 12 \
  --noise 2000 --seed 7 \
  --line -1200,1e6,3,2e-5 --line 300,8e5,3,5e-6 --line 1100,6e5,3,8e-7
echo "Wrote $folder"
