#!/bin/bash
# The preferences dialog as a user meets it: File > Preferences opens it; on the Monitor
# Window page unchecking "show" disables what depends on it, and Cancel changes nothing; on
# the General page the primary trigger is set to Ctrl+Alt+H in the shortcut editor and works
# in notepad as soon as OK is pressed, and is in the preferences file after Exit; an entry
# added on the auto-correct page works in notepad at once.
#
#   tests/e2e/preferences.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
data_win="C:\\users\\$(id -un)\\AppData\\Local\\Marnwick\\Quillora"
qdbtool() {
  "$WINELOADER" "$QUILLORA_BUILD_DIR/src/tools/qdbtool/qdbtool.exe" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "qdbtool $* failed: $(cat "$E2E_DIR/qdbtool.log")"
}
enabled() { wintool enabled Preferences "$1" | tr -d '\r'; }
prefer_sum() { md5sum "$data/Quillora.prefer" | cut -d' ' -f1; }

reset_quillora_data
mkdir -p "$data"
qdbtool add-text "$data_win\\user.qdb" sig 'Best regards'
qdbtool add-autocorrect "$data_win\\user.qdb"
qdbtool autocorrect-add "$data_win\\autocorrect.dat" teh the
start_quillora
finish_quillora "$E2E_STARTED_PID"
[[ -f $data/Quillora.prefer ]] || e2e_fail "no preferences file after the first run"

e2e_log "Monitor Window page: unchecking show disables its dependants; Cancel changes nothing"
start_quillora
quillora=$E2E_STARTED_PID
before=$(prefer_sum)
open_preferences
press_keys Down
wait_for_output 1 enabled '&Always visible at the bottom right' || e2e_fail "the style is not enabled at first"
press_keys alt+s
wait_for_output 0 enabled '&Always visible at the bottom right' || e2e_fail "the style stays enabled"
assert_equals 0 "$(enabled '&Pop up at the bottom right on a match')" "the pop-up style without show"
assert_equals 0 "$(enabled 'Only when the command is &whole')" "only when matched without show"
import -window root "$E2E_DIR/monitor-page.png" 2>/dev/null || true
press_keys Escape
wait_for '! wintool wait-window Preferences 200' || e2e_fail "Esc did not close the dialog"
assert_equals "$before" "$(prefer_sum)" "the preferences file after Cancel"
finish_quillora "$quillora"
assert_equals "$before" "$(prefer_sum)" "the preferences file after Cancel and Exit"

e2e_log "General page: the primary trigger becomes Ctrl+Alt+H; the Action Selector page's hints"
start_quillora
quillora=$E2E_STARTED_PID
open_preferences
e2e_log "Action Selector page: tabbing through it shows each control's hint in the tip box"
press_keys alt+c Home Down Down
tip_shows() { wintool children Preferences | tr -d '\r' | grep -qF "$1"; }
for hint in 'Display the quick input box' 'Display the most recently used actions' \
  'Display the description of each action' 'Display tooltips for action under the mouse' \
  'Specifies how many rows of the action selector' 'Specifies how many columns of the action selector'; do
  press_keys Tab
  wait_for "tip_shows '$hint'" || e2e_fail "Tab did not show the hint '$hint': $(wintool focus)"
done
# Up in the focused columns field steps it up by one (its arrows' range is 1-10).
field_texts() { wintool children Preferences | tr -d '\r' | awk -F'\t' '$1 == "Edit" { printf "%s ", $2 }'; }
fields_before=$(field_texts)
press_keys Up
wait_for '[[ $(field_texts) != "$fields_before" ]]' || e2e_fail "Up in the columns field changed nothing: $fields_before"
sleep 0.5
import -window root "$E2E_DIR/selector-page.png" 2>/dev/null || true
press_keys alt+c Home

e2e_log "General page: the shortcut editor"
press_keys Tab alt+e
wintool wait-window 'Shortcut key' $((E2E_TIMEOUT * 1000)) || e2e_fail "the shortcut editor did not open"
focus_window 'Shortcut key'
press_keys Tab ctrl+alt+h
sleep 0.5
import -window root "$E2E_DIR/shortcut-editor.png" 2>/dev/null || true
press_keys Return
wait_for '! wintool wait-window "Shortcut key" 200' || e2e_fail "the shortcut editor stayed open"
import -window root "$E2E_DIR/general-page.png" 2>/dev/null || true

e2e_log "Auto-correct page: teh offers Replace once its replacement changes; an added entry works at once"
focus_window Preferences
press_keys alt+c Down Down Down Down Down
count_label() { wintool children Preferences | tr -d '\r' | grep -o 'Total [0-9]* items' | tr -d '\n'; }
wait_for_output 'Total 1 items' count_label || e2e_fail "the page shows '$E2E_LAST_OUTPUT'"
press_keys alt+r
type_text 'teh'
wait_for_output 0 enabled 'Repl&ace' || e2e_fail "teh does not offer a disabled Replace ('$E2E_LAST_OUTPUT')"
press_keys alt+w
type_text 'the!'
wait_for_output 1 enabled 'Repl&ace' || e2e_fail "a changed replacement leaves Replace disabled"
press_keys alt+w
type_text 'the'
wait_for_output 0 enabled 'Repl&ace' || e2e_fail "the entry's own replacement again leaves Replace enabled"
press_keys alt+r
type_text 'recieve'
press_keys alt+w
type_text 'receive'
press_keys alt+a
sleep 0.5
import -window root "$E2E_DIR/autocorrect-page.png" 2>/dev/null || true
# Enter from the categories presses OK (the focus left the Add button, now disabled).
press_keys alt+c Return
wait_for '! wintool wait-window Preferences 200' || e2e_fail "OK did not close the dialog"

start_notepad
focus_window Notepad
type_text 'sig'
press_keys ctrl+alt+h
wait_for_output 'Best regards' notepad_text || e2e_fail "Ctrl+Alt+H after sig gave '$E2E_LAST_OUTPUT'"
type_text ' recieve '
wait_for_output 'Best regards receive ' notepad_text || e2e_fail "the new entry gave '$E2E_LAST_OUTPUT'"
finish_quillora "$quillora"
nvtree dump "$data/Quillora.prefer" >"$E2E_DIR/prefer.txt" 2>&1 || e2e_fail "nvtree could not read the preferences"
grep -q 'MainHotkey.*805306440' "$E2E_DIR/prefer.txt" ||
  e2e_fail "the preferences hold no Ctrl+Alt+H (0x30000048): $(grep MainHotkey "$E2E_DIR/prefer.txt")"
grep -q 'recieve' <(nvtree dump "$data/autocorrect.dat" 2>&1) || e2e_fail "autocorrect.dat holds no new entry"
