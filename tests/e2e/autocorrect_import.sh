#!/bin/bash
# The auto-correct page's import from the word processor, against the test automation
# object (tests/support/word_automation_stub.dll, registered in this prefix for the run
# only): Import shows the statistics behind the wait window, the list grows by the plain
# entries not yet in it, OK saves them and an imported entry works in notepad.
#
#   tests/e2e/autocorrect_import.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
data_win="C:\\users\\$(id -un)\\AppData\\Local\\Marnwick\\Quillora"
stub=$QUILLORA_BUILD_DIR/tests/support/word_automation_stub.dll
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
regsvr32() { "$WINELOADER" regsvr32 /s "$@" >>"$E2E_DIR/regsvr32.log" 2>&1; }
close_program() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null || grep -q '^State:.*Z' /proc/$pid/status" || e2e_fail "the program still runs"
  wait "$pid"
}
# The stub must not outlive the scenario: the word processor is missing in every other test.
unregister_stub() { regsvr32 /u "$(winepath_of "$stub")" || true; }
winepath_of() { "$WINELOADER" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
trap 'status=$?; unregister_stub; (exit $status); e2e_end' EXIT

reset_quillora_data
mkdir -p "$data"
qdbtool add-text "$(quillora_database_win)" sig 'Best regards' >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
qdbtool add-autocorrect "$(quillora_database_win)" >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
# "teh" is there already: the import counts it as a duplicate.
qdbtool autocorrect-add "$data_win\\autocorrect.dat" teh the >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
regsvr32 "$(winepath_of "$stub")" || e2e_fail "could not register the automation stub: $(cat "$E2E_DIR/regsvr32.log")"
start_quillora
quillora=$E2E_STARTED_PID

wintool command TFormMain 100 || e2e_fail "could not post File > Preferences"
wintool wait-window Preferences $((E2E_TIMEOUT * 1000)) || e2e_fail "the preferences dialog did not open"
focus_window Preferences
press_keys alt+c Home Down Down Down Down Down
count_label() { wintool children Preferences | tr -d '\r' | grep -o 'Total [0-9]* items' | tr -d '\n'; }
wait_for_output 'Total 1 items' count_label || e2e_fail "the page shows '$E2E_LAST_OUTPUT' before the import"
press_keys alt+i
wintool wait-window Import $((E2E_TIMEOUT * 1000)) || e2e_fail "no statistics after the import"
import -window root "$E2E_DIR/import-statistics.png" 2>/dev/null || true
wintool children Import | tr -d '\r' >"$E2E_DIR/statistics.txt"
statistics=$(tr '\t\n' '  ' <"$E2E_DIR/statistics.txt" | tr -s ' ')
for expected in 'Imported: 2' 'Total: 5' 'Duplicated: 1' 'Ignored: 2'; do
  [[ $statistics == *"$expected"* ]] || e2e_fail "the statistics lack '$expected': $statistics"
done
focus_window Import
press_keys Return
wait_for '! wintool wait-window Import 200' || e2e_fail "the statistics stayed open"
wait_for_output 'Total 3 items' count_label || e2e_fail "the page shows '$E2E_LAST_OUTPUT' after the import"
focus_window Preferences
press_keys alt+c Return
wait_for '! wintool wait-window Preferences 200' || e2e_fail "OK did not close the dialog"
unregister_stub

start_notepad
focus_window Notepad
type_text 'adn recieve '
wait_for_output 'and receive ' notepad_text || e2e_fail "the imported entries gave '$E2E_LAST_OUTPUT'"
close_program "$quillora"
nvtree dump "$data/autocorrect.dat" >"$E2E_DIR/autocorrect.txt" 2>&1 || e2e_fail "nvtree could not read autocorrect.dat"
for word in teh adn recieve; do
  grep -q "\"$word\"" "$E2E_DIR/autocorrect.txt" || e2e_fail "autocorrect.dat holds no $word: $(cat "$E2E_DIR/autocorrect.txt")"
done
