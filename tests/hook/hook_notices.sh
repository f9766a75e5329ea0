#!/bin/bash
# Keys typed with xdotool into notepad reach a holder of the hook library as key and character
# notices; a watched shortcut is noticed and never reaches notepad; a double press is noticed.
#
#   tests/hook/hook_notices.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/../e2e/harness.sh"
e2e_begin "$@"

listener() { wintool text QvHookListener | tr -d '\r'; }
# listener_field NAME: one field of the listener's caption (chars, keys, shortcuts, resets).
listener_field() { listener | tr '|' '\n' | sed -n "s/^$1=//p" | tr -d '\n'; }

# Shift (0x08000000) + Q, kind 1; Ctrl (17), kind 2.
shift_q='134217809:1'
double_ctrl='17:2'

start_notepad
wine_start hook_listener "$QUILLORA_BUILD_DIR/tests/hook/hook_listener.exe"
wait_for "listener | grep -q '^chars='" || e2e_fail "the listener did not start: $(cat "$E2E_DIR/hook_listener.log")"
focus_window Notepad

e2e_log "typed characters arrive as notices; the watched Shift+Q is swallowed"
type_text 'hello aQb'
wait_for_output 'hello ab' listener_field chars || e2e_fail "the listener heard '$E2E_LAST_OUTPUT'"
wait_for_output 'hello ab' window_text Notepad Edit || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"
assert_equals "$shift_q" "$(listener_field shortcuts)" "the shortcut notices"

e2e_log "a double press of Ctrl"
press_keys ctrl ctrl
wait_for_output "$shift_q $double_ctrl" listener_field shortcuts || e2e_fail "shortcut notices: '$E2E_LAST_OUTPUT'"

# Nothing typed earlier may trickle in late.
assert_equals 'hello ab' "$(window_text Notepad Edit)" "notepad's text at the end"
