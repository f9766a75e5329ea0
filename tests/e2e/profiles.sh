#!/bin/bash
# Application profiles in the preferences dialog: a new profile (shown as "Undefine" until
# it is named) for notepad that types text instead of pasting it makes "sig" + F12 type the
# text, the clipboard untouched (its sequence number the same); deleting the first of three
# profiles in the running program leaves the other two exactly as they were in the file.
#
#   tests/e2e/profiles.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
clipboard_sequence() { "$WINELOADER" "$QUILLORA_BUILD_DIR/tests/support/text_sender.exe" sequence | tr -d '\r'; }
# The shown page's list box (not the categories), its rows joined by a literal \n.
profile_rows() { wintool children Preferences | tr -d '\r' | awk -F'\t' '$1 == "ListBox" && $2 !~ /^General/ { printf "%s", $2 }'; }
# Each profile of a dump of "AppProfiles.dat" on one line, its values joined.
profile_blocks() {
  awk '/^        [^ ]/ { if (block != "") print block; block = "" } /^        / { block = block $0 "|" }
       END { if (block != "") print block }' "$1" |
    tr -d '\r' | sed -E 's/ *_[0-9A-F]+\|/|/g'  # the nodes' names are serial numbers the writer gives
}

reset_quillora_data
mkdir -p "$data"
qdbtool add-text "$(quillora_database_win)" sig 'Best regards' >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
start_quillora
quillora=$E2E_STARTED_PID

e2e_log "three new profiles: notepad types, wordpad pastes with Backspace, calc types"
open_preferences 3  # Application Profiles
press_keys alt+n
wait_for_output 'Undefine' profile_rows || e2e_fail "the new profile reads '$E2E_LAST_OUTPUT'"
press_keys alt+f
type_text 'notepad.exe'
press_keys alt+t
sleep 0.5
import -window root "$E2E_DIR/profiles-page.png" 2>/dev/null || true
press_keys alt+n alt+f
type_text 'wordpad.exe'
press_keys alt+m Tab Down
press_keys alt+n alt+f
type_text 'calc.exe'
press_keys alt+t
press_preferences_ok

start_notepad
focus_window Notepad
sequence_before=$(clipboard_sequence)
type_text 'sig'
press_keys F12
wait_for_output 'Best regards' notepad_text || e2e_fail "sig + F12 in notepad gave '$E2E_LAST_OUTPUT'"
sleep 1
assert_equals "$sequence_before" "$(clipboard_sequence)" "the clipboard's sequence number after typed input"
finish_quillora "$quillora"
nvtree dump "$data/AppProfiles.dat" >"$E2E_DIR/profiles-three.txt" 2>&1 || e2e_fail "nvtree could not read the profiles"
profile_blocks "$E2E_DIR/profiles-three.txt" >"$E2E_DIR/blocks-three.txt"
assert_equals 3 "$(grep -c . "$E2E_DIR/blocks-three.txt")" "profiles in the file"
grep 'notepad.exe' "$E2E_DIR/blocks-three.txt" | grep -q 'AutoInputTextByKeystrokes = "1"' ||
  e2e_fail "notepad's profile does not type: $(grep notepad "$E2E_DIR/blocks-three.txt")"
grep 'wordpad.exe' "$E2E_DIR/blocks-three.txt" | grep -q 'AutoInputTextByKeystrokes = "1"' &&
  e2e_fail "wordpad's profile types: $(grep wordpad "$E2E_DIR/blocks-three.txt")"

e2e_log "deleting the first of the three leaves the other two as they were"
start_quillora
quillora=$E2E_STARTED_PID
open_preferences 3  # Application Profiles
press_keys alt+p Home
press_keys alt+d
wait_for_output 'wordpad.exe\ncalc.exe' profile_rows || e2e_fail "after the delete the rows read '$E2E_LAST_OUTPUT'"
press_preferences_ok
finish_quillora "$quillora"
nvtree dump "$data/AppProfiles.dat" >"$E2E_DIR/profiles-two.txt" 2>&1 || e2e_fail "nvtree could not read the profiles"
profile_blocks "$E2E_DIR/profiles-two.txt" >"$E2E_DIR/blocks-two.txt"
assert_equals "$(grep -v notepad.exe "$E2E_DIR/blocks-three.txt")" "$(cat "$E2E_DIR/blocks-two.txt")" \
  "the two profiles left"

