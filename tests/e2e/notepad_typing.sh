#!/bin/bash
# The harness against a program we know: keys typed with xdotool land in Wine's notepad exactly,
# and text crosses the clipboard between X and Windows programs both ways.
#
#   tests/e2e/notepad_typing.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

typed='Hello, Wine! 123'
from_x='Pasted from X: é ü € ✓'
from_windows='Set by wintool: ß 42 ✓'

e2e_log "typing into notepad"
start_notepad
focus_window Notepad
type_text "$typed"
wait_for_output "$typed" window_text Notepad Edit ||
  e2e_fail "notepad shows '$E2E_LAST_OUTPUT' after typing '$typed'"

e2e_log "copying from notepad to the X clipboard"
press_keys ctrl+a ctrl+c
wait_for_output "$typed" clipboard_get || e2e_fail "the X clipboard holds '$E2E_LAST_OUTPUT' after ctrl+c"

e2e_log "from an X program to Windows, then pasted into notepad"
clipboard_set "$from_x"
wait_for_output "$from_x" windows_clipboard_get || e2e_fail "Windows sees '$E2E_LAST_OUTPUT' on the clipboard"
focus_window Notepad
press_keys ctrl+a ctrl+v
wait_for_output "$from_x" window_text Notepad Edit || e2e_fail "notepad shows '$E2E_LAST_OUTPUT' after pasting"

e2e_log "from a Windows program to X"
windows_clipboard_set "$from_windows" || e2e_fail "wintool could not set the clipboard"
wait_for_output "$from_windows" clipboard_get || e2e_fail "the X clipboard holds '$E2E_LAST_OUTPUT'"

# Nothing typed earlier may trickle in late.
assert_equals "$from_x" "$(window_text Notepad Edit)" "notepad's text at the end"
