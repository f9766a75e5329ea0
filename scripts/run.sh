#!/bin/bash
# Builds Quillora for Windows x86-64 and runs it under Wine:
#
#   scripts/run.sh [PROGRAM ARGS...]
#
# On a fresh Debian 12, as root, it first installs what the build needs. The program shows on
# $DISPLAY inside a Wine virtual desktop; without a $DISPLAY it runs on a private X display
# that ends with it. The build is build/x86_64; the program keeps its data in a Wine prefix of
# its own there (user-prefix), apart from the prefix the tests use.
set -euo pipefail

repo=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")
build_dir=$repo/build/x86_64
program=$build_dir/src/shell/quillora.exe

if ((EUID == 0)); then
  bash "$repo/scripts/install-deps.sh"
else
  echo "Not root: skipping scripts/install-deps.sh (run it as root if tools are missing)." >&2
fi

export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=true
cmake -S "$repo" -B "$build_dir" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-x86_64-w64-mingw32.cmake" >/dev/null
cmake --build "$build_dir" --target quillora

# A prefix of its own: the tests start every scenario from an empty data folder, and the
# user's actions and clips must not go with it.
export QUILLORA_WINEPREFIX=$build_dir/user-prefix
# shellcheck source=scripts/wine-session.sh
source "$repo/scripts/wine-session.sh"
wine_env_init "$build_dir"
ensure_prefix

# The program's own first start makes a few sample actions there (type "sig", then press F12).

if [[ -z ${DISPLAY:-} ]]; then
  echo "No \$DISPLAY: Quillora runs on a private X display until it ends." >&2
  exec bash "$repo/scripts/wine-run.sh" "$program" "$@"
fi
exec "$WINELOADER" "$program" "$@"
