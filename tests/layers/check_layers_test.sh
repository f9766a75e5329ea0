#!/bin/bash
# The layer check on a small tree of its own: a clean tree passes, an include of a higher
# layer, an unlisted folder and an include hidden in a win/ subfolder fail.
set -u
check=$(dirname "$0")/check_layers.sh
scratch=$1
rm -rf "$scratch" && mkdir -p "$scratch/src/low" "$scratch/src/high/win"
printf 'low:\nhigh: low\n' >"$scratch/layers.txt"
printf '#include "low/a.h"\n#include <vector>\n#include "local.h"\n' >"$scratch/src/high/b.cpp"
printf '#include "low/c.h"\n' >"$scratch/src/low/a.h"
failures=0
expect() {  # expect DESCRIPTION STATUS PATTERN
  local description=$1 status=$2 pattern=$3 out
  out=$(bash "$check" "$scratch/src" "$scratch/layers.txt" 2>&1)
  local got=$?
  if [[ $got != "$status" ]] || ! grep -q -- "$pattern" <<<"$out"; then
    printf 'FAILED: %s: status %s (expected %s), output: %s\n' "$description" "$got" "$status" "$out" >&2
    failures=$((failures + 1))
  fi
}
expect "a clean tree" 0 "every include stays"
printf '  #  include "high/b.h"\n' >"$scratch/src/low/wrong.cpp"
expect "a lower layer including a higher one" 1 "low/wrong.cpp:1: low may not include high"
rm "$scratch/src/low/wrong.cpp"
printf '#include "high/b.h"\n' >"$scratch/src/low/wrong.h"
mkdir -p "$scratch/src/low/win" && mv "$scratch/src/low/wrong.h" "$scratch/src/low/win/wrong.h"
expect "a win/ part of a lower layer" 1 "low/win/wrong.h:1: low may not include high"
rm -r "$scratch/src/low/win"
mkdir "$scratch/src/stray"
expect "a folder missing from the layers" 1 "stray/: the folder has no line"
((failures == 0)) && echo "layer check: all cases passed"
exit $((failures > 0))
