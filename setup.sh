#!/usr/bin/env bash
# Set-up for a fresh Debian machine.
#   bash setup.sh run    install what is missing, build, start the program
#   bash setup.sh test   install what is missing, build with AddressSanitizer and
#                        UndefinedBehaviorSanitizer, run every test
set -euo pipefail
cd "$(dirname "$0")"

# One package a line, so that additions stay easy to read and to merge.
packages=(
  g++
  cmake
  make
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  locales
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
  fi
}

jobs=$(nproc)
case "${1:-run}" in
  run)
    install_missing
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF
    cmake --build build -j "$jobs"
    echo "Built build/libvelmora.so (the Velmora library). The Tarnik desktop program is not part of the build yet."
    ;;
  test)
    install_missing
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVELMORA_SANITIZE=ON \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build build-test -j "$jobs"
    # A decimal-comma locale of our own, so the parsers are shown not to follow LC_NUMERIC.
    mkdir -p build-test/locale
    localedef -i de_DE -f UTF-8 build-test/locale/de_DE.UTF-8 >/dev/null 2>&1 || true
    export LOCPATH="$PWD/build-test/locale"
    export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-test --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: bash setup.sh [run|test]" >&2
    exit 2
    ;;
esac
