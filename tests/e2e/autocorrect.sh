#!/bin/bash
# Auto-correct as a user meets it in another program: a misspelt word is replaced when the
# word ends, in the case it was typed; an entry word holding punctuation waits for its end;
# a word inside another word is left alone; without an auto-correct action nothing changes;
# an unreadable list is never written over.
#
#   tests/e2e/autocorrect.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
data_win="C:\\users\\$(id -un)\\AppData\\Local\\Marnwick\\Quillora"
qdbtool() {
  "$WINELOADER" "$QUILLORA_BUILD_DIR/src/tools/qdbtool/qdbtool.exe" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "qdbtool $* failed: $(cat "$E2E_DIR/qdbtool.log")"
}
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
# type_and_expect TEXT EXPECTED: types into notepad and waits until it shows EXPECTED.
type_and_expect() {
  type_text "$1"
  wait_for_output "$2" notepad_text || e2e_fail "after typing '$1' notepad shows '$E2E_LAST_OUTPUT', not '$2'"
}
close_program() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null || grep -q '^State:.*Z' /proc/$pid/status" || e2e_fail "the program still runs"
  wait "$pid"
}
# Empties notepad's document for the next step.
clear_notepad() {
  focus_window Notepad
  press_keys ctrl+a Delete
  wait_for_output '' notepad_text || e2e_fail "notepad still shows '$E2E_LAST_OUTPUT'"
}
list_sum() { md5sum "$data/autocorrect.dat" | cut -d' ' -f1; }

e2e_log "with an auto-correct action, typed words are replaced at their end"
reset_quillora_data
mkdir -p "$data"
qdbtool add-autocorrect "$data_win\\user.qdb"
qdbtool autocorrect-add "$data_win\\autocorrect.dat" teh the
qdbtool autocorrect-add "$data_win\\autocorrect.dat" '(c)' $'\u00a9'
qdbtool autocorrect-add "$data_win\\autocorrect.dat" ipone iPhone
before=$(list_sum)
start_quillora
quillora=$E2E_STARTED_PID
start_notepad
focus_window Notepad
type_and_expect 'Teh ' 'The '
type_and_expect 'TEH ' 'The THE '
type_and_expect '(c) ' $'The THE \u00a9 '
type_and_expect 'ipone ' $'The THE \u00a9 iPhone '
e2e_log "a word inside another word is left alone"
type_and_expect 'xteh.' $'The THE \u00a9 iPhone xteh.'
close_program "$quillora"
assert_equals "$before" "$(list_sum)" "the unchanged list after exit"

e2e_log "without an auto-correct action nothing changes"
reset_quillora_data
mkdir -p "$data"
qdbtool add-text "$data_win\\user.qdb" sig 'Best regards'
qdbtool autocorrect-add "$data_win\\autocorrect.dat" teh the
start_quillora
quillora=$E2E_STARTED_PID
clear_notepad
type_text 'teh '
type_and_expect 'done' 'teh done'
close_program "$quillora"

e2e_log "an unreadable list leaves typing alone and is not written over"
reset_quillora_data
mkdir -p "$data"
qdbtool add-autocorrect "$data_win\\user.qdb"
printf 'PK\003\004 damaged' >"$data/autocorrect.dat"
start_quillora
quillora=$E2E_STARTED_PID
clear_notepad
type_text 'teh '
type_and_expect 'done' 'teh done'
close_program "$quillora"
assert_equals $'PK\003\004 damaged' "$(cat "$data/autocorrect.dat")" "the unreadable list after exit"
