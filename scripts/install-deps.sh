#!/bin/bash
# Installs what building and testing Quillora needs on Debian 12: the MinGW-w64 cross
# compilers, zlib and GoogleTest sources, Wine, a virtual X server and the input tools, and
# the setup program maker and zip (scripts/package.sh; 7-Zip looks into the setup programs),
# clang with its runtime (libclang-rt-14-dev holds libFuzzer) for the fuzz targets.
# Idempotent and quiet when everything is there already; installing needs root.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ zlib1g-dev googletest
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-x86-64-dev mingw-w64-i686-dev libz-mingw-w64-dev
  wine wine64 xvfb xauth xdotool xclip procps
  nsis zip unzip p7zip-full
  clang-14 libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

if ((EUID != 0)); then
  echo "install-deps: missing packages (${missing[*]}); run this script as root to install them" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
