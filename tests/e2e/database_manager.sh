#!/bin/bash
# The database manager as a user meets it: the whole database exported, many actions deleted
# and the database compacted (smaller, "Defrag complete."), the export imported back, every
# action picked with Ctrl+A in the selection tree and exported, and the program killed while
# it imports a database (the user database still opens whole). A multiple-clipboard row's
# own context-menu entry opens its clip explorer.
#
#   tests/e2e/database_manager.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

database_win=$(quillora_database_win)
database=$(quillora_data_dir)/user.qdb
public="$WINEPREFIX/drive_c/users/Public"
whole_win='C:\users\Public\whole.qdb'
picked_win='C:\users\Public\picked.qdb'
result_text() { wintool text QuilloraChoiceBox Static | tr -d '\r'; }
finish_program() {
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $1 2>/dev/null || grep -q '^State:.*Z' /proc/$1/status" || e2e_fail "the program still runs"
}
listed() { qdbtool list "$1" 2>&1 | tr -d '\r'; }
count_bulk() { listed "$1" | grep -c 'bulk[0-9]'; }
# open_manager KEYS: File > Database manager with the operation its mnemonic chooses.
open_manager() {
  wintool command TFormMain 101
  wait_dialog 'Database Manager Wizard'
  press_keys "$1"
  sleep 0.3
}
# finish: Finish once the last page shows, and the result's box.
finish() {
  for _ in 1 2 3; do
    sleep 1
    press_keys alt+f
    wintool wait-window QuilloraChoiceBox 3000 && break
  done
  wait_dialog QuilloraChoiceBox
}

reset_quillora_data
rm -f "$public/whole.qdb" "$public/picked.qdb"
mkdir -p "$(quillora_data_dir)"
# Eight texts of 4 KB each, doubled four times by exporting and importing the tree: 128.
body=$(printf 'x%.0s' $(seq 4000))
for i in 1 2 3 4 5 6 7 8; do
  qdbtool add-text "$database_win" "bulk$i" "Bulk $i $body" >>"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "qdbtool add-text failed: $(cat "$E2E_DIR/qdbtool.log")"
done
tree_win='C:\users\Public\doubling.bin'
for _ in 1 2 3 4; do
  qdbtool export "$database_win" "$tree_win" >>"$E2E_DIR/qdbtool.log" 2>&1 &&
    qdbtool import "$database_win" "$tree_win" >>"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "doubling the actions failed: $(cat "$E2E_DIR/qdbtool.log")"
done
mkdir -p "$(clip_store_dir)"
qdbtool add-multiclip "$database_win" "$(clip_store_win)" --command clips >>"$E2E_DIR/qdbtool.log" 2>&1 ||
  e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"
assert_equals 128 "$(count_bulk "$database_win")" "the actions made"

# click_row ROW: a click on the list's row (the layout at 96 DPI, as in explorer.sh).
click_row() {
  local rect left top
  rect=$(wintool window-rect TFormMain | tr -d '\r') || e2e_fail "no main window"
  read -r left top _ _ <<<"$rect"
  xdotool mousemove --sync $((left + 265)) $((top + 96 + 17 * $1)) click 1 || e2e_fail "could not click row $1"
  sleep 0.3
}

start_quillora
program=$E2E_STARTED_PID
focus_window TFormMain
sleep 1
click_row 0
screenshot explorer

e2e_log "the multiple clipboard's own menu entry opens its clip explorer"
# The last row (End); the menu key opens the context menu, whose last entry is the action's own.
press_keys End
sleep 0.3
press_keys shift+F10
sleep 0.7
screenshot context-menu
press_keys Up Return
wait_for "wintool is-foreground 'Quillora - Clip Explorer' | grep -q 1" || e2e_fail "the clip explorer did not open"
screenshot clip-explorer
press_keys Escape
wait_for "! wintool is-foreground 'Quillora - Clip Explorer' | grep -q 1" || e2e_fail "the clip explorer stayed"
focus_window TFormMain

e2e_log "the whole database exported"
open_manager alt+e
screenshot manager-operation
press_keys Return
sleep 0.5
screenshot manager-export-file
type_text "$whole_win"
press_keys Return
sleep 0.5
screenshot manager-export-final
finish
assert_equals 'Export datase complete.' "$(result_text)" "the export's result"
press_keys Return
assert_equals 128 "$(count_bulk "$whole_win")" "the exported database's actions"

e2e_log "every action picked with Ctrl+A in the selection tree and exported"
wintool command TFormMain 103
wait_dialog 'Database Manager Wizard'
press_keys Return
sleep 0.5
press_keys ctrl+a
sleep 1.5
screenshot manager-select-all
press_keys Return
sleep 0.5
type_text "$picked_win"
press_keys Return
sleep 1
screenshot manager-picked-final
finish
assert_equals 'Export action complete.' "$(result_text)" "the export of the actions picked"
press_keys Return
assert_equals 129 "$(listed "$picked_win" | grep -cE 'bulk[0-9]|clips')" "the actions exported after Ctrl+A"

e2e_log "most actions deleted, then the database compacted"
focus_window TFormMain
click_row 0
press_keys ctrl+Home
sleep 0.3
# Rows 1 to 120 (Shift+Down from the first row).
press_keys shift+Next shift+Next shift+Next shift+Next shift+Next
sleep 0.5
press_keys Delete
wait_dialog QuilloraChoiceBox
e2e_log "question: $(result_text)"
press_keys Return
wait_for "! wintool wait-window QuilloraChoiceBox 100" || e2e_fail "the question stayed"
before=$(stat -c %s "$database")
open_manager alt+c
screenshot manager-compact
press_keys Return
sleep 0.5
screenshot manager-compact-final
finish
compacted=$(result_text)
screenshot manager-compacted
press_keys Return
[[ $compacted == "Defrag complete."* ]] || e2e_fail "the compaction's result: $compacted"
after=$(stat -c %s "$database")
e2e_log "compacted from $before to $after bytes"
((after < before)) || e2e_fail "the database did not shrink: $before -> $after bytes"
left=$(count_bulk "$database_win")
((left < 128)) || e2e_fail "nothing was deleted before the compaction"

e2e_log "the exported database imported back"
open_manager alt+i
press_keys Return
sleep 0.5
screenshot manager-import-file
type_text "$whole_win"
press_keys Return
finish
assert_equals 'Import datase complete.' "$(result_text)" "the import's result"
press_keys Return
finish_program "$program"
assert_equals 128 "$(count_bulk "$database_win")" "the actions after the import"

e2e_log "the program killed while it imports a database"
start_quillora
program=$E2E_STARTED_PID
focus_window TFormMain
sleep 1
open_manager alt+i
press_keys Return
sleep 0.5
type_text "$whole_win"
press_keys Return
sleep 1
press_keys alt+f
# As soon as the import's work begins (or its result is out), the process goes.
sleep 0.2
kill -9 "$program" 2>/dev/null || true
wait_for "! kill -0 $program 2>/dev/null || grep -q '^State:.*Z' /proc/$program/status" || e2e_fail "the program survived"
sleep 1
listed "$database_win" >"$E2E_DIR/after-kill.txt" || e2e_fail "the database does not open after the kill"
assert_equals 128 "$(grep -c 'bulk[0-9]' "$E2E_DIR/after-kill.txt")" "the actions after the kill"
ls "$(quillora_data_dir)" >"$E2E_DIR/after-kill-files.txt"
