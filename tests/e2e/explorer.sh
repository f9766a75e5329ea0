#!/bin/bash
# The action explorer in the main window as a user meets it: ten actions listed, two of them
# picked with the keyboard and deleted after the question, the copy on the clipboard in the
# explorer's own format only, and the database afterwards; then the database manager exports
# one action and imports it twice.
#
#   tests/e2e/explorer.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

database_win=$(quillora_database_win)
export_win='C:\users\Public\exported.qdb'
finish_program() {
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $1 2>/dev/null || grep -q '^State:.*Z' /proc/$1/status" || e2e_fail "the program still runs"
}
listed() { qdbtool list "$1" 2>&1 | tr -d '\r'; }

reset_quillora_data
rm -f "$WINEPREFIX/drive_c/users/Public/exported.qdb"
mkdir -p "$(quillora_data_dir)"
for i in 0 1 2 3 4 5 6 7 8 9; do
  qdbtool add-text "$database_win" "cmd$i" "Text number $i" >>"$E2E_DIR/qdbtool.log" 2>&1 ||
    e2e_fail "qdbtool add-text failed: $(cat "$E2E_DIR/qdbtool.log")"
done

# click_row ROW [MODIFIER]: a click on the list's row (the window's layout at 96 DPI: the
# rows start 96 pixels below the window's top edge, 17 pixels apart).
click_row() {
  local rect left top
  rect=$(wintool window-rect TFormMain | tr -d '\r') || e2e_fail "no main window"
  read -r left top _ _ <<<"$rect"
  xdotool mousemove --sync $((left + 265)) $((top + 96 + 17 * $1)) || e2e_fail "could not move the mouse"
  if [[ -n ${2:-} ]]; then
    xdotool keydown "$2" click 1 keyup "$2"
  else
    xdotool click 1
  fi
  sleep 0.3
}

e2e_log "two of ten rows picked with Ctrl+click and deleted after the question"
start_quillora
program=$E2E_STARTED_PID
focus_window TFormMain
sleep 1
click_row 5
click_row 7 ctrl
screenshot explorer
press_keys Delete
wait_dialog QuilloraChoiceBox
assert_equals 'Are you sure you want to delete these 2 actions?' "$(wintool text QuilloraChoiceBox Static | tr -d '\r')" \
  "the delete question"
screenshot delete-question
press_keys Return
wait_for "! wintool wait-window QuilloraChoiceBox 100" || e2e_fail "the question stayed"
screenshot after-delete

e2e_log "Copy puts only the explorer's format on the clipboard"
press_keys ctrl+c
wait_for "wintool clipboard-formats | grep -q _a_Item_List_clip_board" || e2e_fail "no action list on the clipboard"
assert_equals 1 "$(wintool clipboard-formats | tr -d '\r' | grep -c .)" "the clipboard's formats"

finish_program "$program"
listed "$database_win" >"$E2E_DIR/after-delete.txt"
assert_equals 8 "$(grep -c 'cmd[0-9]' "$E2E_DIR/after-delete.txt")" "the actions left"
grep -qE 'cmd5|cmd7' "$E2E_DIR/after-delete.txt" && e2e_fail "the deleted actions are still there"

e2e_log "the database manager exports the selected action and imports it twice"
start_quillora
program=$E2E_STARTED_PID
focus_window TFormMain
# File > Export actions: the wizard opens on the operation with export actions chosen.
wintool command TFormMain 103
wait_dialog 'Database Manager Wizard'
screenshot manager-operation
press_keys Return
sleep 0.5
screenshot manager-select
press_keys Down
sleep 0.3
press_keys Return
sleep 0.5
screenshot manager-file
type_text "$export_win"
press_keys Return
sleep 0.5
screenshot manager-final
press_keys alt+f
wait_dialog QuilloraChoiceBox
assert_equals 'Export action complete.' "$(wintool text QuilloraChoiceBox Static | tr -d '\r')" "the export's result"
press_keys Return
listed "$export_win" >"$E2E_DIR/exported.txt"
assert_equals 1 "$(grep -c 'cmd' "$E2E_DIR/exported.txt")" "the exported actions"

for round in 1 2; do
  wintool command TFormMain 102
  wait_dialog 'Database Manager Wizard'
  press_keys Return
  sleep 0.5
  ((round == 1)) && screenshot manager-import-file
  type_text "$export_win"
  press_keys Return
  sleep 0.5
  press_keys Down
  sleep 0.3
  press_keys Return
  # Finish once the last page shows (reading the file may take a moment).
  for _ in 1 2 3; do
    sleep 1
    press_keys alt+f
    wintool wait-window QuilloraChoiceBox 3000 && break
  done
  wait_dialog QuilloraChoiceBox
  assert_equals 'Import action complete.' "$(wintool text QuilloraChoiceBox Static | tr -d '\r')" "import $round"
  press_keys Return
  sleep 0.5
done
finish_program "$program"
listed "$database_win" >"$E2E_DIR/after-import.txt"
exported=$(grep -o 'cmd[0-9]' "$E2E_DIR/exported.txt" | head -1)
assert_equals 3 "$(grep -c "$exported" "$E2E_DIR/after-import.txt")" "the action and its two imported copies"
