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
  clang
  cmake
  make
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  locales
  libfltk1.3-dev
  libx11-dev
  xvfb
  xdotool
  imagemagick
  librsvg2-bin
  libxml2-utils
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
    if [ -z "${DISPLAY:-}" ]; then
      echo "No display to show Tarnik on: start build/tarnik from a desktop session, or under Xvfb with: xvfb-run -a build/tarnik" >&2
      exit 1
    fi
    exec build/tarnik
    ;;
  test)
    install_missing
    cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DVELMORA_SANITIZE=ON \
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    cmake --build build-test -j "$jobs"
    # The fuzzing harnesses are built with clang: the library and the program must compile
    # with it too, without a warning. Unoptimised, and through ccache when there is one.
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
      -DVELMORA_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${launcher[@]}" >/dev/null
    if ! cmake --build build-clang -j "$jobs" >build-clang/build.log 2>&1; then
      cat build-clang/build.log >&2
      exit 1
    fi
    # A decimal-comma locale of our own, so the parsers are shown not to follow LC_NUMERIC.
    mkdir -p build-test/locale
    localedef -i de_DE -f UTF-8 build-test/locale/de_DE.UTF-8 >/dev/null 2>&1 || true
    export LOCPATH="$PWD/build-test/locale"
    export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # The font and X libraries keep some memory until the process ends.
    export LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp"
    # The window tests draw on a display of their own: Xvfb picks a free display number, so
    # that several test runs on one machine never share one.
    displayfd=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfd"' EXIT
    for _ in $(seq 100); do [ -s "$displayfd" ] && break; sleep 0.1; done
    [ -s "$displayfd" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$displayfd")"
    ctest --test-dir build-test --output-on-failure -j "$jobs"
    ;;
  *)
    echo "usage: bash setup.sh [run|test]" >&2
    exit 2
    ;;
esac
