#!/bin/bash
# Makes what a Windows user downloads, for x86-64 and for 32-bit Windows, into build/packages:
#
#   Quillora-<version>-x64-setup.exe     Quillora-<version>-x64-portable.zip
#   Quillora-<version>-x86-setup.exe     Quillora-<version>-x86-portable.zip
#
#   scripts/package.sh [OUT_DIR]
#
# It builds the program in build/x86_64 and build/i686 first (the version is the build's one
# version number, CMake's project version). The setup programs are made with makensis from
# packaging/quillora.nsi; a portable zip holds the same files in a folder "Quillora".
set -euo pipefail

repo=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")
out_dir=$(mkdir -p "${1:-$repo/build/packages}" && cd "${1:-$repo/build/packages}" && pwd)

if ((EUID == 0)); then
  bash "$repo/scripts/install-deps.sh"
fi
for tool in makensis zip; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=true
jobs=${QUILLORA_JOBS:-$(nproc)}

# package ARCH BUILD_FOLDER TOOLCHAIN TRIPLE
package() {
  local arch=$1 build_dir=$2 toolchain=$3 triple=$4 version stage name
  echo "== packaging $arch from $build_dir" >&2
  cmake -S "$repo" -B "$build_dir" -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/$toolchain" >/dev/null
  cmake --build "$build_dir" -j "$jobs" --target quillora
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
  [[ -n $version ]] || { echo "package.sh: no project version in $build_dir" >&2; exit 1; }
  name=Quillora-$version-$arch

  stage=$out_dir/.stage-$arch/Quillora
  rm -rf "$out_dir/.stage-$arch"
  mkdir -p "$stage"
  # The program file is stripped by its build (its symbols stay beside it); the library here.
  cp "$build_dir/src/shell/quillora.exe" "$stage/"
  "$triple-strip" --strip-debug -o "$stage/qvh.dll" "$build_dir/src/hook/qvh.dll"

  rm -f "$out_dir/$name-setup.exe" "$out_dir/$name-portable.zip"
  makensis -V2 -NOCD -DVERSION="$version" -DARCH="$arch" -DSTAGE="$stage" \
    -DOUTFILE="$out_dir/$name-setup.exe" "$repo/packaging/quillora.nsi" >&2
  (cd "$out_dir/.stage-$arch" && zip -q -9 -r -X "$out_dir/$name-portable.zip" Quillora)
  rm -rf "$out_dir/.stage-$arch"
  echo "$out_dir/$name-setup.exe"
  echo "$out_dir/$name-portable.zip"
}

package x64 "$repo/build/x86_64" toolchain-x86_64-w64-mingw32.cmake x86_64-w64-mingw32
package x86 "$repo/build/i686" toolchain-i686-w64-mingw32.cmake i686-w64-mingw32
