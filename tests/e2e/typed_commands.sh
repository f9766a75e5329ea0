#!/bin/bash
# What the user types in another program reaches the command buffer exactly, and the trigger,
# an action's own shortcut, a double press and a click with modifiers are recognised; notice
# messages that another program posts to the notice window are none.
#
#   tests/e2e/typed_commands.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

probe() { wintool text QvInputProbe | tr -d '\r'; }
# probe_field NAME: one field of the probe's caption (buffer, word, ran, shortcut).
probe_field() { probe | tr '|' '\n' | sed -n "s/^$1=//p" | tr -d '\n'; }

start_notepad
wine_start input_probe "$QUILLORA_BUILD_DIR/tests/support/input_probe.exe"
wait_for "probe | grep -q '^buffer='" || e2e_fail "the input probe did not start: $(cat "$E2E_DIR/input_probe.log")"
focus_window Notepad

e2e_log "typing a command"
type_text 'hello abx'
press_keys BackSpace
type_text 'c'
wait_for_output 'abc' probe_field buffer || e2e_fail "the command buffer holds '$E2E_LAST_OUTPUT'"
wait_for_output 'abc' probe_field word || e2e_fail "the word buffer holds '$E2E_LAST_OUTPUT'"

e2e_log "a space starts parameters only after a command that takes them"
type_text ' mail to {bob}'
wait_for_output 'mail to {bob}' probe_field buffer || e2e_fail "the command buffer holds '$E2E_LAST_OUTPUT'"

e2e_log "a click ends the command"
xdotool click 1
wait_for_output '' probe_field buffer || e2e_fail "a click left '$E2E_LAST_OUTPUT' in the command buffer"

e2e_log "the trigger runs the typed command and never reaches notepad"
focus_window Notepad
type_text 'x mail me'
press_keys ctrl+space
wait_for_output 'mail(me)' probe_field ran || e2e_fail "after the trigger the probe ran '$E2E_LAST_OUTPUT'"
assert_equals 'hello abc mail to {bob}x mail me' "$(window_text Notepad Edit)" "notepad's text after the trigger"

e2e_log "with keyboard reporting off nothing is collected"
press_keys F8
type_text ' quiet'
wait_for_output 'hello abc mail to {bob}x mail me quiet' window_text Notepad Edit ||
  e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"
assert_equals '' "$(probe_field buffer)" "the command buffer with reporting off"
press_keys F7
type_text ' loud'
wait_for_output 'loud' probe_field buffer || e2e_fail "with reporting on again the buffer holds '$E2E_LAST_OUTPUT'"

e2e_log "nothing typed into a password field is collected"
focus_window QvPasswordProbe
type_text 'secret'
press_keys ctrl+space
wait_for_output 'mail(me)selector;' probe_field ran || e2e_fail "the password field's keys reached the probe: '$E2E_LAST_OUTPUT'"
assert_equals '' "$(probe_field buffer)" "the command buffer after typing into a password field"
focus_window Notepad

e2e_log "an action's own shortcut, a double press and a click with a modifier"
press_keys F9
wait_for_output 'mail(me)selector;sig()' probe_field ran || e2e_fail "after F9 the probe ran '$E2E_LAST_OUTPUT'"
press_keys ctrl ctrl
wait_for "probe_field shortcut | grep -q ':2$'" || e2e_fail "no double press: last shortcut $(probe_field shortcut)"
xdotool keydown ctrl click 1 keyup ctrl
wait_for "probe_field shortcut | grep -q ':3$'" || e2e_fail "no click with Ctrl: last shortcut $(probe_field shortcut)"

e2e_log "notices posted to the notice window by another program spell nothing and trigger nothing"
focus_window Notepad
press_keys Escape
ran_before=$(probe_field ran)
# s, i, g as key downs and characters, then the trigger Ctrl+Space (0x20000020, kind 1).
for key in 83:115 73:105 71:103; do
  wintool post TVoduvAduderHookPumper 256 "${key%:*}" 0xC0000000 || e2e_fail "could not post to the notice window"
  wintool post TVoduvAduderHookPumper 258 "${key#*:}" 1 || e2e_fail "could not post to the notice window"
done
wintool post TVoduvAduderHookPumper 1162 0x20000020 1 || e2e_fail "could not post to the notice window"
# Typed after the posts: once these keys are in the buffer, the posted messages were handled.
type_text 'zq'
wait_for_output 'zq' probe_field buffer || e2e_fail "after the posted notices the command buffer holds '$E2E_LAST_OUTPUT'"
assert_equals "$ran_before" "$(probe_field ran)" "what ran after notices posted by another program"
