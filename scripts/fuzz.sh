#!/bin/bash
# Runs the libFuzzer targets of fuzz/ (built natively with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, in build/fuzz):
#   scripts/fuzz.sh TARGET SECONDS    one target, for a longer run
#   scripts/fuzz.sh --all SECONDS     every target SECONDS each, then the self-check (the test command)
#   scripts/fuzz.sh --self-check SECONDS   a deliberately broken reader must be found in time
#   scripts/fuzz.sh --make-seeds      rewrites fuzz/corpus/ with the program's own writers
#   scripts/fuzz.sh --list            the targets
# A crash, a leak, an input that takes over 1 s or over 256 MB fails the run; the input is
# left beside the run's log in build/fuzz/runs/TARGET/. Inputs that reach new code are
# kept in build/fuzz/corpus/TARGET (not in the repository) and used by the next run.
set -euo pipefail

repo=$(dirname "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")")
build=$repo/build/fuzz
list=$build/fuzz/targets.txt

usage() {
  sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

build_targets() {
  export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=true
  if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$repo" -B "$build" -G Ninja -Wno-dev -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DQUILLORA_FUZZ=ON >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target fuzz_targets fuzz_make_seeds >&2
}

# The line of targets.txt: name kind program seeds dictionary.
target_line() {
  awk -v name="$1" '$1 == name' "$list"
}

# Runs one target; prints a summary line; returns libFuzzer's status (0: nothing found).
run_target() {
  local name=$1 seconds=$2
  local line kind program seeds dict
  line=$(target_line "$name")
  [[ -n $line ]] || { echo "fuzz: no target $name (see --list)" >&2; return 2; }
  read -r _ kind program seeds dict <<<"$line"
  local runs=$build/runs/$name work=$build/corpus/$name
  rm -rf "$runs"
  mkdir -p "$runs" "$work"
  local log=$runs/$name.log options=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=256 -malloc_limit_mb=256
    -print_final_stats=1 -artifact_prefix="$runs/")
  [[ -f $dict ]] && options+=(-dict="$dict")
  local status=0
  TIMEFORMAT='%U %S'
  local cpu
  # A small quarantine: freed blocks kept by ASan would otherwise count against the 256 MB
  # limit, which is meant for what the reader itself holds.
  cpu=$( { time ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=32 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$program" "${options[@]}" "$work" "$seeds" >"$log" 2>&1 || echo "status $?" >"$runs/status"; } 2>&1 )
  [[ -f $runs/status ]] && status=$(awk '{print $2}' "$runs/status")
  local execs rate coverage features
  execs=$(awk -F: '/stat::number_of_executed_units/ {print $NF + 0}' "$log" | tail -1)
  rate=$(awk -F: '/stat::average_exec_per_sec/ {print $NF + 0}' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  printf 'fuzz: %-20s %6ss  cpu %s s  %10s runs  %7s exec/s  cov %5s  ft %6s  corpus %s\n' "$name" "$seconds" \
    "$(awk '{printf "%.0f", $1 + $2}' <<<"$cpu")" "${execs:-?}" "${rate:-?}" "${coverage:-?}" "${features:-?}" \
    "$(find "$work" -type f | wc -l)" >&2
  if ((status != 0)); then
    local found
    found=$(find "$runs" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \
      -o -name 'slow-unit-*' \) | head -1)
    echo "fuzz: $name FOUND A FAULT (status $status): input ${found:-none kept}, log $log" >&2
    grep -m3 -E 'ERROR|runtime error|fuzz check failed|==[0-9]+==' "$log" | sed 's/^/fuzz:   /' >&2 || true
  fi
  return "$status"
}

self_check() {
  local seconds=$1
  if run_target broken_hdrop "$seconds" 2>/dev/null; then
    echo "fuzz: the self-check's broken reader was not found in ${seconds}s: the fuzz step can't find faults" >&2
    return 1
  fi
  if ! find "$build/runs/broken_hdrop" -maxdepth 1 -name 'crash-*' | grep -q .; then
    echo "fuzz: the self-check failed without a crash input: see $build/runs/broken_hdrop" >&2
    return 1
  fi
  echo "fuzz: self-check passed: the broken reader was found and its input kept" >&2
}

(($# >= 1)) || usage
case $1 in
  --list)
    build_targets
    awk '$2 == "target" {print $1}' "$list"
    ;;
  --make-seeds)
    build_targets
    rm -rf "$repo/fuzz/corpus"
    "$build/fuzz/fuzz_make_seeds" "$repo/fuzz/corpus"
    ;;
  --self-check)
    (($# == 2)) || usage
    build_targets
    self_check "$2"
    ;;
  --all)
    (($# == 2)) || usage
    build_targets
    failed=()
    for name in $(awk '$2 == "target" {print $1}' "$list"); do
      run_target "$name" "$2" || failed+=("$name")
    done
    self_check 30 || failed+=(self-check)
    if ((${#failed[@]})); then
      echo "fuzz: FAILED: ${failed[*]}" >&2
      exit 1
    fi
    echo "fuzz: every target ran ${2}s without a finding" >&2
    ;;
  -*) usage ;;
  *)
    (($# == 2)) || usage
    build_targets
    run_target "$1" "$2"
    ;;
esac
