#!/bin/bash
# An action that asks for its parameters hands the focus back to the user's program before it
# types, which deactivates Quillora; with a use still unsaved, that deactivation asks for a
# save. A save that outlasts the wait window's delay must not start before the action has
# typed its text: the text lands in notepad, and the save that follows holds the action's use.
#
#   tests/e2e/prompt_save.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
seed() { qdbtool add-text "$database_win" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"; }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
is_visible() { wintool windows | grep -q "visible.*	$1	"; }
ended() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status"; }

reset_quillora_data
mkdir -p "$data"
seed sig 'Best regards, Ann'
seed mail 'Dear %1,' --parameters required

# Every save of the program lasts three seconds: far longer than the wait window's delay.
export QUILLORA_TEST_SAVE_DELAY_MS=3000
start_quillora
program=$E2E_STARTED_PID
unset QUILLORA_TEST_SAVE_DELAY_MS
start_notepad
clipboard_set 'copied by the user'
focus_window Notepad

e2e_log "a first action's use is not saved yet"
type_text 'sig'
press_keys F12
wait_for_output 'Best regards, Ann' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
# The run ends when the user's clipboard is back; keys typed before are not collected.
wait_for_output 'copied by the user' clipboard_get || e2e_fail "the clipboard holds '$E2E_LAST_OUTPUT' after sig"
sleep 0.5

e2e_log "the prompt's answer goes back to notepad, which deactivates the program"
type_text ' mail'
press_keys F12
wintool wait-window TFormQAInputParam $((E2E_TIMEOUT * 1000)) || e2e_fail "the prompt did not appear"
# Shown, it takes the focus and selects its field; keys typed before that would be replaced.
wait_for_output 1 wintool is-foreground TFormQAInputParam || e2e_fail "the prompt did not come to the front"
sleep 0.5
# The prompt takes the focus itself; refocusing the desktop's X window would take it away.
xdotool type --delay "$E2E_TYPE_DELAY_MS" -- 'Bob' || e2e_fail "xdotool could not type into the prompt"
wait_for_output Bob window_text TFormQAInputParam Edit || e2e_fail "the prompt's field holds '$E2E_LAST_OUTPUT'"
xdotool key Return
# Until the text is in notepad no save may start: its wait window would show.
saw_wait_window=
deadline=$((SECONDS + E2E_TIMEOUT))
until [[ $(notepad_text) == 'Best regards, Ann Dear Bob,' ]]; do
  is_visible QuilloraSyncThreadWait && saw_wait_window=1
  ((SECONDS < deadline)) || e2e_fail "after the prompt notepad holds '$(notepad_text)'"
  sleep 0.1
done
[[ -z $saw_wait_window ]] || e2e_fail "a save's wait window showed before the action had typed its text"

e2e_log "the save comes after the action, with its wait window"
wintool wait-window QuilloraSyncThreadWait $((E2E_TIMEOUT * 1000)) || e2e_fail "no save started after the action"
wait_for "! is_visible QuilloraSyncThreadWait" || e2e_fail "the save did not end"
assert_equals 'Best regards, Ann Dear Bob,' "$(notepad_text)" "notepad's text after the save"
# Killed, so that only that save is on the disk (an exit would save again).
kill -9 "$program"
wait_for "ended $program" || e2e_fail "the killed program still runs"
wait "$program" 2>/dev/null
wait_for "qdbtool list '$database_win' >'$E2E_DIR/list.txt' 2>&1" || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/list.txt")"
tr -d '\r' <"$E2E_DIR/list.txt" >"$E2E_DIR/list-lf.txt"
grep -q $'^sig\t.*\tused 1$' "$E2E_DIR/list-lf.txt" || e2e_fail "sig's use was not saved: $(cat "$E2E_DIR/list-lf.txt")"
grep -q $'^mail\t.*\tused 1$' "$E2E_DIR/list-lf.txt" ||
  e2e_fail "the save did not come after the prompted action: $(cat "$E2E_DIR/list-lf.txt")"
