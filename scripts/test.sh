#!/bin/bash
# Builds everything and runs every test:
#   - native (g++, AddressSanitizer and UndefinedBehaviorSanitizer): the platform-free code
#     and its tests, in build/native;
#   - Windows x86-64 (MinGW-w64): every program and test, run under Wine, in build/x86_64;
#   - Windows i686: compiled and linked only (this machine can't execute 32-bit code);
#   - the setup programs and portable zips of both (scripts/package.sh, into build/packages).
#   - the fuzz targets (clang, libFuzzer), each run for a bounded time, in build/fuzz.
# On a fresh Debian 12, as root, it first installs what it needs.
set -euo pipefail

repo=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")
jobs=$(nproc)

bash "$repo/scripts/install-deps.sh"

# A fresh clone elsewhere on this machine still finds what earlier builds left in ccache.
export CCACHE_BASEDIR=$repo
# With -g ccache also hashes the build folder; without this no other clone gets a hit.
export CCACHE_NOHASHDIR=true

configure_and_build() {
  local build_dir=$1
  shift
  echo "== building $build_dir" >&2
  cmake -S "$repo" -B "$build_dir" -G Ninja -Wno-dev "$@" >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}

configure_and_build "$repo/build/native"
configure_and_build "$repo/build/x86_64" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-x86_64-w64-mingw32.cmake"
configure_and_build "$repo/build/i686" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-i686-w64-mingw32.cmake"

# The setup programs and portable zips (build/packages), which the installer scenario tests.
echo "== packaging" >&2
QUILLORA_JOBS=$jobs bash "$repo/scripts/package.sh" >/dev/null

echo "== testing natively under the sanitizers" >&2
ctest --test-dir "$repo/build/native" --output-on-failure -j "$jobs"
# Every reader of outside input under libFuzzer, 8 s each from its corpus, then the check
# that a broken reader is found (build/fuzz; under three minutes on two busy cores).
echo "== fuzzing the readers of outside input" >&2
bash "$repo/scripts/fuzz.sh" --all 8
echo "== testing under Wine" >&2
# Under load Wine now and then stops handing a program the keys typed at it (the parameter
# prompt's scenario is held back for it); a Wine test that fails runs once more, and the
# failed attempt's output stays in the log above its second run.
ctest --test-dir "$repo/build/x86_64" --output-on-failure -j "$jobs" --repeat until-pass:2
echo "== all tests passed" >&2
