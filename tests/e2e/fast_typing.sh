#!/bin/bash
# A fast typist: commands typed one after another without a pause all expand, keys typed
# while the program types or pastes arrive whole after its text, auto-correct never takes in
# the next keys, and the user's clipboard is theirs again right after a paste (or after the
# bound, in a window that never pastes); a copy made meanwhile stays.
#
#   tests/e2e/fast_typing.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
data_win="C:\\users\\$(id -un)\\AppData\\Local\\Marnwick\\Quillora"
run_tool() {
  "$WINELOADER" "$@" >>"$E2E_DIR/tools.log" 2>&1 || e2e_fail "$* failed: $(tail -3 "$E2E_DIR/tools.log")"
}
seed() { run_tool "$QUILLORA_BUILD_DIR/src/tools/qdbtool/qdbtool.exe" "$@"; }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
clipboard_sequence() { "$WINELOADER" "$QUILLORA_BUILD_DIR/tests/support/text_sender.exe" sequence | tr -d '\r'; }
clear_notepad() {
  focus_window Notepad
  press_keys ctrl+a Delete
  wait_for_output '' notepad_text || e2e_fail "notepad still shows '$E2E_LAST_OUTPUT'"
}
# user_copies TEXT: an X program copies TEXT; waits until Windows programs see it.
user_copies() {
  clipboard_set "$1"
  wait_for_output "$1" windows_clipboard_get || e2e_fail "Windows sees '$E2E_LAST_OUTPUT' on the clipboard, not '$1'"
}
# keys DELAY_MS WORD|{KEY}...: one xdotool run at DELAY_MS per key, words typed and {KEY}s
# pressed with no other pause (xdotool's "type" would take every argument after it as text).
keys() {
  local delay=$1 arg c i
  local names=()
  shift
  for arg in "$@"; do
    if [[ $arg == \{*\} ]]; then
      names+=("${arg:1:${#arg}-2}")
      continue
    fi
    for ((i = 0; i < ${#arg}; i++)); do
      c=${arg:i:1}
      case $c in
        ' ') names+=(space) ;;
        .) names+=(period) ;;
        ,) names+=(comma) ;;
        [A-Z]) names+=("shift+${c,,}") ;;
        *) names+=("$c") ;;
      esac
    done
  done
  focus_desktop
  xdotool key --delay "$delay" -- "${names[@]}" || e2e_fail "xdotool could not type $*"
}

sig='Best regards, Ann'
thx='Thank you very much!'
addr='12 Long Road, Springfield'
# Typed key by key into notepad this takes most of a second under Wine.
note='Dear customer, thank you for your message. We will answer it shortly. Best regards, Ann'
reset_quillora_data
mkdir -p "$data"
seed add-text "$data_win\\user.qdb" sig "$sig"
seed add-text "$data_win\\user.qdb" thx "$thx"
seed add-text "$data_win\\user.qdb" addr "$addr"
seed add-text "$data_win\\user.qdb" note "$note"
seed add-autocorrect "$data_win\\user.qdb"
seed autocorrect-add "$data_win\\autocorrect.dat" recieve receive
seed autocorrect-add "$data_win\\autocorrect.dat" adn and
start_quillora
quillora=$E2E_STARTED_PID
start_notepad
focus_window Notepad

e2e_log "three commands typed back to back at 50 ms per key all expand, in order"
user_copies 'the user copied this first'
keys 50 sig '{F12}' thx '{F12}' addr '{F12}'
wait_for_output "$sig$thx$addr" notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
wait_for_output 'the user copied this first' windows_clipboard_get ||
  e2e_fail "afterwards the clipboard holds '$E2E_LAST_OUTPUT', not the user's copy"

e2e_log "keys typed on after the trigger come after the expansion"
clear_notepad
keys 50 sig '{F12}' ' and more'
wait_for_output "$sig and more" notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"

e2e_log "a copy made 100 ms after the trigger stays on the clipboard"
clear_notepad
user_copies 'before the command'
keys 50 thx '{F12}'
sleep 0.1
clipboard_set 'copied while it pasted'
# Which of the two notepad pastes depends on whether the copy reached Windows before notepad
# read the clipboard; either way the command was erased and something pasted.
wait_for "[[ \$(notepad_text) == '$thx' || \$(notepad_text) == 'copied while it pasted' ]]" ||
  e2e_fail "notepad holds '$(notepad_text)'"
wait_for_output 'copied while it pasted' windows_clipboard_get || e2e_fail "the clipboard holds '$E2E_LAST_OUTPUT'"
# Well past the bound of any pending restore: the copy is still there.
sleep 1
assert_equals 'copied while it pasted' "$(windows_clipboard_get)" "the clipboard a second later"

e2e_log "auto-correct at 40 ms per key takes in none of the next keys"
clear_notepad
keys 40 'We recieve Recieve RECIEVE adnx adn.'
wait_for_output 'We receive Receive RECEIVE adnx and.' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"

e2e_log "a window that never reads the paste gets the user's clipboard back"
user_copies 'the user copied this last'
wine_start deaf "$WINTOOL" deaf-window 'Deaf window'
wintool wait-window 'Deaf window' $((E2E_TIMEOUT * 1000)) || e2e_fail "the deaf window did not appear"
focus_window 'Deaf window'
sequence_before=$(clipboard_sequence)
keys 50 sig '{F12}'
start=$(date +%s%N)
wait_for_output 'the user copied this last' windows_clipboard_get || e2e_fail "the clipboard holds '$E2E_LAST_OUTPUT'"
# The program did put its text there: the clipboard changed at least twice (the text, the restore).
sequence_after=$(clipboard_sequence)
((sequence_after >= sequence_before + 2)) ||
  e2e_fail "the clipboard changed from sequence $sequence_before only to $sequence_after: nothing was pasted"
e2e_log "the clipboard was the user's again $((($(date +%s%N) - start) / 1000000)) ms after the trigger (an upper bound: polled through wintool)"
wintool close 'Deaf window'

e2e_log "a text typed by keystrokes while the user keeps typing arrives whole, the user's keys (and command) after it"
exit_quillora || e2e_fail "could not ask the program to exit"
wait_for "! kill -0 $quillora 2>/dev/null || grep -q '^State:.*Z' /proc/$quillora/status" || e2e_fail "the program still runs"
run_tool "$QUILLORA_BUILD_DIR/tests/support/text_sender.exe" add-profile "$data_win\\AppProfiles.dat" notepad.exe typed 0
start_quillora
clear_notepad
# A fast typist: the next command is typed while the program still types the first text.
keys 15 note '{F12}' ' sig' '{F12}' ' typed on'
wait_for_output "$note $sig typed on" notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
