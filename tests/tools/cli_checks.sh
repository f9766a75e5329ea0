# shellcheck shell=bash
# Checks shared by the command-line tool scripts: each failure is printed and counted in
# $failures, so one run reports every difference.
failures=0

check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [[ $2 != "$3" ]]; then
    printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
