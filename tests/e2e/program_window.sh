#!/bin/bash
# The program starts with its main window, and closing the window ends it cleanly.
#
#   tests/e2e/program_window.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

reset_quillora_data
start_quillora
program=$E2E_STARTED_PID
assert_equals "Quillora" "$(wintool text TFormMain)" "the main window's caption"

e2e_log "closing the main window"
wintool close TFormMain || e2e_fail "wintool could not close the main window"
wait_for "! kill -0 $program 2>/dev/null || grep -q '^State:.*Z' /proc/$program/status" ||
  e2e_fail "the program still runs after its window was closed"
wait "$program"
assert_equals 0 "$?" "the program's exit status"
