#!/bin/bash
# The parameter prompt as a user meets it: typing in notepad, a key asks for parameters, the
# answer is typed on the real keyboard, and the typing goes on in notepad afterwards.
#
#   tests/ui/prompt_scenario.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/../e2e/harness.sh"
e2e_begin "$@"

host_log() { cat "$E2E_DIR/prompt_host.log" 2>/dev/null | tr -d '\r'; }
prompt_shown() { wintool wait-window TFormQAInputParam 100; }
prompt_hidden() { ! prompt_shown; }
ok_enabled() { wintool enabled TFormQAInputParam OK; }
# Keys go wherever the focus is now: the harness's type_text and press_keys would first give
# the X focus to the desktop window, and from there keys reach only the program under the
# pointer, not necessarily the one in front.
type_here() { xdotool type --delay "$E2E_TYPE_DELAY_MS" -- "$1" || e2e_fail "xdotool could not type '$1'"; }
press_here() { xdotool key --delay "$E2E_TYPE_DELAY_MS" -- "$@" || e2e_fail "xdotool could not press $*"; }

start_notepad
wine_start prompt_host "$QUILLORA_BUILD_DIR/tests/ui/prompt_host.exe" 3
wait_for_output $'ready\n' host_log || e2e_fail "the prompt host did not start: $(host_log)"
focus_window Notepad
type_text 'before '
wait_for_output 'before ' window_text Notepad Edit || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"

e2e_log "the first prompt: OK follows the text, Enter answers"
press_here ctrl+alt+p
wait_for prompt_shown || e2e_fail "no prompt after ctrl+alt+p"
wait_for_output '0' ok_enabled || e2e_fail "OK enabled with an empty edit"
type_here '   '
press_here Return
wait_for_output '0' ok_enabled || e2e_fail "OK enabled with blanks only"
type_here 'hello world'
wait_for_output '1' ok_enabled || e2e_fail "OK disabled after a word"
press_here Return
wait_for_output $'ready\nanswer=[   hello world]\n' host_log || e2e_fail "the host printed '$E2E_LAST_OUTPUT'"
wait_for prompt_hidden || e2e_fail "the prompt stayed open"

e2e_log "notepad has the keyboard again"
type_here 'after'
wait_for_output 'before after' window_text Notepad Edit || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"

e2e_log "the second prompt offers the last answer selected: typing replaces it"
press_here ctrl+alt+p
wait_for prompt_shown || e2e_fail "no second prompt"
wait_for_output '   hello world' window_text TFormQAInputParam Edit || e2e_fail "the edit shows '$E2E_LAST_OUTPUT'"
type_here 'new'
press_here Return
wait_for_output $'ready\nanswer=[   hello world]\nanswer=[new]\n' host_log || e2e_fail "the host printed '$E2E_LAST_OUTPUT'"

e2e_log "Esc cancels, and notepad gets the keyboard back"
press_here ctrl+alt+p
wait_for prompt_shown || e2e_fail "no third prompt"
press_here Escape
wait_for_output $'ready\nanswer=[   hello world]\nanswer=[new]\ncancelled\n' host_log ||
  e2e_fail "the host printed '$E2E_LAST_OUTPUT'"
type_here '!'
wait_for_output 'before after!' window_text Notepad Edit || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"
