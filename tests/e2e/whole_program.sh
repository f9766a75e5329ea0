#!/bin/bash
# The whole program as a user meets it: commands typed in notepad and expanded in place (with
# parameters, a long pasted text, the user's clipboard given back), the tray icon's menu that
# switches the program off and on and ends it, the main window that hides to the icon, one
# instance only, usage counts saved at exit, and a start with the user's session that shows
# only the icon.
#
#   tests/e2e/whole_program.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

program="$QUILLORA_BUILD_DIR/src/shell/quillora.exe"
data=$(quillora_data_dir)
database_win=$(quillora_database_win)
seed() { qdbtool add-text "$database_win" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"; }
is_visible() { wintool windows | grep -q "visible.*	$1	"; }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
# A right click on the tray icon opens its menu (Wine's task bar now and then misses a click
# that comes right after another: click again then).
open_tray_menu() {
  local icon tries
  icon=$(wintool tray-icon TFormMain 1001) || e2e_fail "the tray icon was not found"
  for tries in 1 2 3; do
    # shellcheck disable=SC2086
    xdotool mousemove $icon sleep 0.2 click 3
    wintool wait-window '#32768' 3000 && return 0
  done
  e2e_fail "no menu opened at the tray icon"
}
# tray_menu KEY: opens the tray icon's menu with a right click and chooses an entry by its
# underlined letter.
tray_menu() {
  local icon
  open_tray_menu
  sleep 0.3
  xdotool key "$1"
  wait_for "! is_visible '#32768'" || e2e_fail "the tray menu stayed open"
}
# Under Wine's desktop, after a choice in a popup menu the keys typed next may go nowhere for
# a while, whichever window is in front. Click into notepad (as a user would) until a probe
# key arrives there, then take the probe back.
regain_notepad() {
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    # shellcheck disable=SC2046
    xdotool mousemove $(wintool window-centre Notepad) click 1
    focus_window Notepad
    press_keys ctrl+End
    xdotool type -- '#'
    if wait_for_output_quietly; then return 0; fi
  done
  e2e_fail "keys no longer reach notepad after the tray menu"
}
wait_for_output_quietly() {
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    if [[ $(notepad_text) == *'#' ]]; then
      press_keys BackSpace
      return 0
    fi
    sleep 0.2
  done
  return 1
}
# A pasted expansion ends when the user's clipboard is back; keys typed before that are not
# collected (keyboard reporting is off while an action runs).
expansion_done() {
  wait_for_output 'copied by the user' clipboard_get || e2e_fail "the clipboard holds '${E2E_LAST_OUTPUT:0:80}' afterwards"
  sleep 0.5
}

reset_quillora_data
mkdir -p "$data"
long_text=$(for _ in $(seq 1 300); do printf 'The quick brown fox jumps over it. '; done)
long_text=${long_text:0:10000}
seed sig 'Best regards, Ann'
seed hi 'Hello %1, welcome!' --parameters optional
seed long "$long_text"

start_quillora
first=$E2E_STARTED_PID
wait_for "wintool text TFormMain | grep -q 'Use shortcut F12'" || e2e_fail "the caption names no shortcut: $(wintool text TFormMain)"
screenshot main_window 0

e2e_log "a typed command is replaced by its text, and the clipboard keeps what the user copied"
start_notepad
clipboard_set 'copied by the user'
focus_window Notepad
type_text 'Dear Bob, sig'
press_keys F12
wait_for_output 'Dear Bob, Best regards, Ann' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
expansion_done

e2e_log "a command with a parameter"
type_text ' hi Eve'
press_keys F12
wait_for_output 'Dear Bob, Best regards, Ann Hello Eve, welcome!' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
expansion_done

e2e_log "a long text is pasted whole"
press_keys ctrl+a Delete
type_text 'long'
press_keys F12
wait_for "[[ \$(notepad_text | wc -c) -ge 10000 ]]" || e2e_fail "notepad holds $(notepad_text | wc -c) characters"
assert_equals "$long_text" "$(notepad_text)" "the long text in notepad"
expansion_done

e2e_log "switched off from the tray menu, a command stays as it was typed"
tray_menu e
screenshot disabled 0
regain_notepad
press_keys ctrl+a Delete
type_text 'sig'
press_keys F12
type_text ' end'
wait_for_output 'sig end' notepad_text || e2e_fail "with the program off notepad holds '${E2E_LAST_OUTPUT:0:80}'"
tray_menu e
regain_notepad
press_keys ctrl+a Delete
type_text 'sig'
press_keys F12
wait_for_output 'Best regards, Ann' notepad_text || e2e_fail "switched on again notepad holds '${E2E_LAST_OUTPUT:0:80}'"
expansion_done

e2e_log "a second start ends with status 0"
"$WINELOADER" "$program" >"$E2E_DIR/second.log" 2>&1
assert_equals 0 "$?" "the second start's exit status"
kill -0 "$first" 2>/dev/null || e2e_fail "the first instance ended"

e2e_log "the close box and a click on the tray icon hide and show the window"
wait_for "is_visible TFormMain" || e2e_fail "the main window is not shown"
wintool close TFormMain
wait_for "! is_visible TFormMain" || e2e_fail "the close box did not hide the window"
kill -0 "$first" 2>/dev/null || e2e_fail "the close box ended the program"
# shellcheck disable=SC2046
xdotool mousemove $(wintool tray-icon TFormMain 1001) click 1
wait_for "is_visible TFormMain" || e2e_fail "a click on the tray icon did not show the window"
open_tray_menu
screenshot tray_menu 0
# "&Hide" while the window shows.
xdotool key h
wait_for "! is_visible TFormMain" || e2e_fail "Hide in the tray menu did not hide the window"

e2e_log "Exit from the tray menu saves the usage counts"
# With the main window hidden, Wine routes no typed key to the tray menu: Exit, the menu's
# last entry, is clicked (the menu's bottom is 5 pixels above the pointer).
open_tray_menu
sleep 0.3
xdotool mousemove_relative -- -30 -14 click 1
wait_for "! is_visible '#32768'" || e2e_fail "the tray menu stayed open"
wait_for "! kill -0 $first 2>/dev/null || grep -q '^State:.*Z' /proc/$first/status" || e2e_fail "Exit did not end the program"
wait "$first"
assert_equals 0 "$?" "the exit status after Exit"
qdbtool list "$database_win" | tr -d '\r' >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed"
grep -q $'^sig\t.*\tused 2$' "$E2E_DIR/list.txt" || e2e_fail "sig's usage count was not saved: $(cat "$E2E_DIR/list.txt")"
grep -q $'^hi\t.*\tused 1$' "$E2E_DIR/list.txt" || e2e_fail "hi's usage count was not saved: $(cat "$E2E_DIR/list.txt")"
# hint_count: TrayIconHintCount as saved in the preferences.
hint_count() { grep -o 'TrayIconHintCount="[0-9]*"' "$data/Quillora.prefer" | tr -dc '0-9'; }
# The close box hid the window with the hint: one of the five hints is used up.
assert_equals 4 "$(hint_count)" "the hint count after a run that hid the window"

e2e_log "started with the user's session, only the tray icon shows"
wine_start quillora "$program" -autorun
autorun=$E2E_STARTED_PID
wait_for "wintool tray-icon TFormMain 1001 >/dev/null 2>&1 && wintool text TFormMain | grep -q Quillora" ||
  e2e_fail "the program did not start"
sleep 1
is_visible TFormMain && e2e_fail "started by autorun, the main window shows"
exit_quillora
wait_for "! kill -0 $autorun 2>/dev/null || grep -q '^State:.*Z' /proc/$autorun/status" || e2e_fail "Exit did not end the program"
wait "$autorun"
# The hint balloon counts down once per run in which it was shown.
assert_equals 3 "$(hint_count)" "the hint count after the autorun start"
# Leave the desktop's keyboard working for the scenarios after this one.
regain_notepad
