#!/bin/bash
# Drags in the action explorer as a user makes them with the mouse: an action dragged from the
# list onto another category with Shift held is copied there, dragged again without Shift it
# moves. Then a damaged block of the explorer's format put on the clipboard by another
# program, pasted with Ctrl+V or dragged in from another program and dropped, gives the
# error; the database afterwards holds exactly the drags' result.
#
#   tests/e2e/explorer_drag.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

database_win=$(quillora_database_win)
finish_program() {
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $1 2>/dev/null || grep -q '^State:.*Z' /proc/$1/status" || e2e_fail "the program still runs"
}
listed() { qdbtool list "$1" 2>&1 | tr -d '\r' | cut -f1; }

reset_quillora_data
mkdir -p "$(quillora_data_dir)"
qdbtool add-text "$database_win" first "The first" --category Alpha >>"$E2E_DIR/qdbtool.log" 2>&1 &&
  qdbtool add-text "$database_win" second "The second" --category Beta >>"$E2E_DIR/qdbtool.log" 2>&1 ||
  e2e_fail "qdbtool add-text failed: $(cat "$E2E_DIR/qdbtool.log")"

# The layout at 96 DPI, from the main window's top-left corner: the tree's nodes (the root
# "Categories", then Alpha and Beta) 16 pixels apart, the list's first row.
node_point() { echo "$((left + 56)) $((top + 79 + 16 * $1))"; }
row_point() { echo "$((left + 265)) $((top + 96 + 17 * $1))"; }
click_at() {
  # shellcheck disable=SC2046
  xdotool mousemove --sync "$1" "$2"
  xdotool click 1
  sleep 0.4
}
# drag FROM_X FROM_Y TO_X TO_Y [MODIFIER]: press, move in steps, release.
drag() {
  local x=$1 y=$2 tx=$3 ty=$4 modifier=${5:-} i
  xdotool mousemove --sync "$x" "$y"
  xdotool mousedown 1
  sleep 0.2
  [[ -n $modifier ]] && xdotool keydown "$modifier"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $((x + (tx - x) * i / 10)) $((y + (ty - y) * i / 10))
    sleep 0.08
  done
  sleep 0.3
  xdotool mouseup 1
  [[ -n $modifier ]] && xdotool keyup "$modifier"
  sleep 0.5
}

start_quillora
program=$E2E_STARTED_PID
focus_window TFormMain
sleep 1
read -r left top _ _ <<<"$(wintool window-rect TFormMain | tr -d '\r')"
screenshot drag-start 0.5

e2e_log "Shift-drag of Alpha's action onto Beta copies it"
# shellcheck disable=SC2046
click_at $(node_point 1)
screenshot alpha-selected 0.5
# shellcheck disable=SC2046
drag $(row_point 0) $(node_point 2) shift
screenshot after-copy 0.5

e2e_log "a plain drag of it onto Beta moves it"
# shellcheck disable=SC2046
click_at $(node_point 1)
# shellcheck disable=SC2046
drag $(row_point 0) $(node_point 2)
screenshot after-move 0.5

e2e_log "a damaged block of the explorer's format pasted gives the error and nothing else"
# A count of about two thousand million actions in a block of twelve bytes.
wintool clipboard-set-bytes _a_Item_List_clip_board FFFFFF7F0102030405060708 || e2e_fail "could not set the clipboard"
# shellcheck disable=SC2046
click_at $(node_point 2)
press_keys ctrl+v
wintool wait-window QuilloraChoiceBox $((E2E_TIMEOUT * 1000)) || e2e_fail "no error was shown for the damaged block"
screenshot bad-block 0.5
# The error box's first static is its icon: the text is among its children.
wintool children QuilloraChoiceBox | tr -d '\r' >"$E2E_DIR/error-box.txt"
grep -qx $'Static\tBad binary tree format.' "$E2E_DIR/error-box.txt" ||
  e2e_fail "the paste's error is not 'Bad binary tree format.': $(cat "$E2E_DIR/error-box.txt")"
press_keys Return
wait_for "! wintool wait-window QuilloraChoiceBox 100" || e2e_fail "the error stayed"

e2e_log "the same block dragged in from another program and dropped gives the error and nothing else"
read -r source_x source_y <<<"$((left + 420)) $((top + 330))"
wine_start drag_source "$QUILLORA_BUILD_DIR/tests/support/drag_source.exe" _a_Item_List_clip_board \
  FFFFFF7F0102030405060708 "$source_x" "$source_y"
wintool wait-window QuilloraDragSource $((E2E_TIMEOUT * 1000)) || e2e_fail "the drag source did not show"
sleep 0.5
# Onto Alpha: Beta, the selected node, refuses every drop.
# shellcheck disable=SC2046
drag "$source_x" "$source_y" $(node_point 1)
wintool wait-window QuilloraChoiceBox $((E2E_TIMEOUT * 1000)) || e2e_fail "no error was shown for the dropped block"
screenshot bad-block-dropped 0.5
wintool children QuilloraChoiceBox | tr -d '\r' >"$E2E_DIR/drop-error-box.txt"
grep -qx $'Static\tBad binary tree format.' "$E2E_DIR/drop-error-box.txt" ||
  e2e_fail "the drop's error is not 'Bad binary tree format.': $(cat "$E2E_DIR/drop-error-box.txt")"
press_keys Return
wait_for "! wintool wait-window QuilloraChoiceBox 100" || e2e_fail "the drop's error stayed"
# The source learns that nothing was dropped: a moving source keeps what it dragged.
wait_for "grep -q '^none' '$E2E_DIR/drag_source.log'" || e2e_fail "the drag source heard: $(cat "$E2E_DIR/drag_source.log")"

finish_program "$program"
listed "$database_win" >"$E2E_DIR/after-drags.txt"
# Alpha is empty; Beta has its own action and two copies of the dragged one.
expected=$'Alpha\nBeta\n  second\n  first\n  first'
assert_equals "$expected" "$(cat "$E2E_DIR/after-drags.txt")" "the tree after the drags"
