#!/bin/bash
# The program's life as a user meets it: one instance only, the database saved at exit, the
# sample actions of the very first start (and never later), a damaged database recovered from
# its backup (or the program ends when the user says no), and a missing hook library reported
# before the program ends.
#
#   tests/e2e/program_life.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

program="$QUILLORA_BUILD_DIR/src/shell/quillora.exe"
data=$(quillora_data_dir)
database_win=$(quillora_database_win)
# answer_dialog CLASS KEY: waits for the window and answers it from the keyboard (the dialog
# has the focus; refocusing the desktop's X window would take it away).
answer_dialog() {
  wait_dialog "$1"
  xdotool key "$2"
}
# finish PID EXPECTED_STATUS WHAT
finish() {
  wait_for "! kill -0 $1 2>/dev/null || grep -q '^State:.*Z' /proc/$1/status" || e2e_fail "$3: the program still runs"
  wait "$1"
  assert_equals "$2" "$?" "$3: the exit status"
}
close_program() {
  exit_quillora || e2e_fail "could not ask the program to exit"
  finish "$1" 0 "closing the program"
}

e2e_log "a second start ends at once with status 0 and brings the first forward"
reset_quillora_data
start_quillora
first=$E2E_STARTED_PID
start_notepad
focus_window Notepad
assert_equals 0 "$(wintool is-foreground TFormMain)" "the main window in front before the second start"
"$WINELOADER" "$program" >"$E2E_DIR/second.log" 2>&1
assert_equals 0 "$?" "the second start's exit status"
kill -0 "$first" 2>/dev/null || e2e_fail "the first instance ended"
wait_for_output 1 wintool is-foreground TFormMain || e2e_fail "the first instance did not come forward"
close_program "$first"
[[ -f $data/user.qdb ]] || e2e_fail "no database was saved at exit"

e2e_log "the first start made the sample actions; a database that exists never gets them"
qdbtool list "$database_win" >"$E2E_DIR/samples.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/samples.txt")"
for command in sig addr hi thx; do
  grep -q "^$command	" "$E2E_DIR/samples.txt" || e2e_fail "no sample action $command: $(cat "$E2E_DIR/samples.txt")"
done
reset_quillora_data
mkdir -p "$data"
# A database of the user's own without a text action: it stays as it is.
qdbtool add-autocorrect "$database_win" >"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
start_quillora
close_program "$E2E_STARTED_PID"
qdbtool list "$database_win" >"$E2E_DIR/kept.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/kept.txt")"
assert_equals 1 "$(wc -l <"$E2E_DIR/kept.txt")" "actions in the user's database after a start: $(cat "$E2E_DIR/kept.txt")"

e2e_log "a damaged database is recovered from its backup when the user agrees"
qdbtool add-text "$database_win" sig 'Best regards' >"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"
cp "$data/user.qdb" "$data/user.qdb.bak"
echo 'not a database' >"$data/user.qdb"
wine_start quillora "$program"
recovered=$E2E_STARTED_PID
answer_dialog QuilloraChoiceBox Return
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the program did not start after recovering"
[[ $(cat "$data/user.qdb.corrupt-1" 2>/dev/null) == 'not a database' ]] || e2e_fail "the damaged file was not kept aside"
close_program "$recovered"
qdbtool list "$database_win" >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/list.txt")"
grep -q 'sig' "$E2E_DIR/list.txt" || e2e_fail "the recovered database lacks the action: $(cat "$E2E_DIR/list.txt")"

e2e_log "refusing the recovery ends the program with status 1 and touches nothing"
echo 'damaged again' >"$data/user.qdb"
wine_start quillora "$program"
refused=$E2E_STARTED_PID
answer_dialog QuilloraChoiceBox Escape
finish "$refused" 1 "refusing the recovery"
assert_equals 'damaged again' "$(cat "$data/user.qdb")" "the database after refusing"

e2e_log "a lost database is recovered from its backup, or the backup is kept aside"
rm "$data/user.qdb"
wine_start quillora "$program"
lost=$E2E_STARTED_PID
answer_dialog QuilloraChoiceBox Return
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the program did not start after recovering"
close_program "$lost"
qdbtool list "$database_win" >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/list.txt")"
grep -q 'sig' "$E2E_DIR/list.txt" || e2e_fail "the database recovered after its loss lacks the action: $(cat "$E2E_DIR/list.txt")"
cp "$data/user.qdb.bak" "$E2E_DIR/backup-before"
rm "$data/user.qdb"
wine_start quillora "$program"
lost=$E2E_STARTED_PID
answer_dialog QuilloraChoiceBox Escape
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the program did not start empty"
close_program "$lost"
cmp -s "$E2E_DIR/backup-before" "$data/user.qdb.bak.kept-1" || e2e_fail "the backup of a lost database was not kept aside"

e2e_log "a missing hook library is reported and ends the program with status 2"
mkdir -p "$E2E_DIR/nohook"
cp "$program" "$E2E_DIR/nohook/quillora.exe"
wine_start quillora "$E2E_DIR/nohook/quillora.exe"
nohook=$E2E_STARTED_PID
answer_dialog QuilloraChoiceBox Return
finish "$nohook" 2 "without the hook library"
