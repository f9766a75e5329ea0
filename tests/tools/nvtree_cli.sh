#!/bin/bash
# nvtree as a process: what a user sees on standard output and error, and its exit status.
#
#   nvtree_cli.sh SCRATCH_DIR NVTREE_COMMAND...   (the command may start with an emulator)
set -u
scratch=$1
shift
nvtree=("$@")
rm -rf "$scratch" && mkdir -p "$scratch"
# shellcheck source=tests/tools/cli_checks.sh
source "$(dirname "$0")/cli_checks.sh"

# The empty tree: magic, reserved, "meta" with version 256, an empty "root".
printf 'BNV\x03\0\0\0\0\x04\0\0\0meta\0\0\0\0\x01\0\0\0\x07\0\0\0version\x04\0\0\0\0\x01\0\0\0\0\0\0\x04\0\0\0root\0\0\0\0\0\0\0\0\0\0\0\0' \
  >"$scratch/empty.dat"
expected_dump=$'meta\n    version = int32 256\nroot'

out=$("${nvtree[@]}" dump "$scratch/empty.dat" 2>"$scratch/err")
check "dump status" 0 $?
check "dump of the empty tree" $'format binary\n'"$expected_dump" "$(tr -d '\r' <<<"$out")"

"${nvtree[@]}" convert --to singlezip "$scratch/empty.dat" "$scratch/empty.zip" 2>"$scratch/err"
check "convert status" 0 $?
check "a single-zip file starts with a zip header" "PK" "$(head -c 2 "$scratch/empty.zip")"
out=$("${nvtree[@]}" dump "$scratch/empty.zip" 2>"$scratch/err")
check "dump of the converted tree" $'format singlezip\n'"$expected_dump" "$(tr -d '\r' <<<"$out")"

head -c 30 "$scratch/empty.dat" >"$scratch/cut.dat"
out=$("${nvtree[@]}" dump "$scratch/cut.dat" 2>"$scratch/err")
check "status for a damaged file" 1 $?
check "no output for a damaged file" "" "$out"
grep -q 'Bad binary tree format.*cut\.dat' "$scratch/err" || {
  echo "FAILED: the error does not name the damage and the file: $(cat "$scratch/err")" >&2
  failures=$((failures + 1))
}

"${nvtree[@]}" frobnicate >/dev/null 2>&1
check "status for a bad command line" 2 $?

((failures == 0)) && echo "nvtree command line: all checks passed"
exit $((failures > 0))
