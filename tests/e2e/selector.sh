#!/bin/bash
# The action selector as a user meets it in notepad: the trigger with nothing typed opens it
# (title, quick input box, a grid with "More"); keys and the mouse pick an action that runs
# into notepad; "More" opens a box beside it; Esc, Alt and a click outside close; the quick
# input box runs a typed command; a command shared by two actions offers just those two; a
# dismissed selector never makes the next trigger erase anything.
#
#   tests/e2e/selector.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
run_log="$E2E_DIR/run.log"
seed() { qdbtool add-text "$database_win" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"; }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
boxes() { wintool windows | grep -c "visible.*	TFormRichiListPopup	"; }

reset_quillora_data
mkdir -p "$data"
for i in $(seq -w 1 20); do seed "a$i" "<text $i>"; done
seed shared 'first of two'
seed shared 'second of two'
seed hi 'Hello %1!' --parameters optional

start_notepad
QUILLORA_TEST_RUN_LOG="Z:${run_log//\//\\}" start_quillora
focus_window Notepad

# Under Wine's desktop the X server reports keys to the window under the pointer: the pointer
# rests on the selector's title line (where it selects nothing) while keys are pressed there.
# open_selector: the trigger in notepad (the pointer parked off the desktop first).
open_selector() {
  xdotool mousemove 1200 1000
  focus_window Notepad
  press_keys F12
  wait_for '[[ $(boxes) == 1 ]]' || e2e_fail "no selector box showed"
  wait_for '[[ $(wintool is-foreground TFormRichiListPopup) == 1 ]]' || e2e_fail "the selector is not in front"
  # shellcheck disable=SC2046  # "x y"
  xdotool mousemove $(box_point 50 1)
}
# keys KEY...: keys for the window under the pointer (see above).
keys() { xdotool key --delay "$E2E_TYPE_DELAY_MS" -- "$@" || e2e_fail "xdotool could not press $*"; }
typed() { xdotool type --delay "$E2E_TYPE_DELAY_MS" -- "$1" || e2e_fail "xdotool could not type '$1'"; }
# notepad_point: a point in notepad's text that no box covers.
notepad_point() {
  local left top right bottom
  read -r left top right bottom < <(wintool window-rect Notepad | tr -d '\r')
  echo $((left + 40)) $((top + 300))
}
# expect_closed WHAT: no box is left, notepad is in front and keys typed now land at its caret.
expect_closed() {
  wait_for '[[ $(boxes) == 0 ]]' || e2e_fail "$1 left $(boxes) boxes open"
  wait_for '[[ $(wintool is-foreground Notepad) == 1 ]]' || e2e_fail "after $1 notepad is not in front"
  local before
  before=$(notepad_text)
  # shellcheck disable=SC2046
  xdotool mousemove $(notepad_point)
  typed '#'
  wait_for_output "$before#" notepad_text || e2e_fail "after $1 a typed key did not land in notepad: '$E2E_LAST_OUTPUT'"
  # Taken back, from notepad and from the command buffer alike.
  keys BackSpace
  wait_for_output "$before" notepad_text || e2e_fail "after $1 BackSpace did not reach notepad"
}
# box_point FX FY: a point of the selector's box as fractions of its width and height.
box_point() {
  local left top right bottom
  read -r left top right bottom < <(wintool window-rect TFormRichiListPopup | tr -d '\r')
  echo $((left + (right - left) * $1 / 100)) $((top + (bottom - top) * $2 / 100))
}

e2e_log "the trigger with nothing typed opens the selector over notepad"
# shellcheck disable=SC2046
xdotool mousemove $(notepad_point)
type_text 'start '
wait_for_output 'start ' notepad_text || e2e_fail "typing did not reach notepad: '$E2E_LAST_OUTPUT'"
open_selector
assert_equals 'Please select an action' "$(window_text TFormRichiListPopup | tr -d '\r')" "the selector's title"
wintool text TFormRichiListPopup Edit >/dev/null || e2e_fail "the selector shows no quick input box"
screenshot selector 0

e2e_log "the entries of text actions show the program's icon for typed text"
command -v import >/dev/null || e2e_fail "import (ImageMagick) is needed to look at the selector"
read -r left top right bottom < <(wintool window-rect TFormRichiListPopup | tr -d '\r')
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" "$E2E_DIR/box.png" 2>/dev/null ||
  e2e_fail "could not take a picture of the selector"
# The blue of the icon's lines (scripts/make_icons.py): many pixels of it for the 15 entries.
icon_pixels=$(convert "$E2E_DIR/box.png" txt:- | grep -ci '#1E50AA')
((icon_pixels >= 300)) || e2e_fail "the entries show no text action icon ($icon_pixels pixels of its colour)"

e2e_log "arrow keys and Enter run the chosen action into notepad, at its caret"
# Home: the quick input box; Down: the grid's first entry, then its second.
keys Home Down Down Return
wait_for_output 'start <text 02>' notepad_text || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"
expect_closed "running an action"

e2e_log "\"More\" opens a box beside the selector; Esc closes only that box"
open_selector
keys End Return
wait_for '[[ $(boxes) == 2 ]]' || e2e_fail "\"More\" opened no box"
screenshot more 0
keys Escape
wait_for '[[ $(boxes) == 1 ]]' || e2e_fail "Esc left $(boxes) boxes"
keys Escape
expect_closed "Esc"

e2e_log "hovering over \"More\" opens its box after the delay"
open_selector
# shellcheck disable=SC2046  # "x y"
xdotool mousemove $(box_point 75 96)
wait_for '[[ $(boxes) == 2 ]]' || e2e_fail "hovering over \"More\" opened no box"
e2e_log "Alt closes everything"
keys alt
expect_closed "Alt"

e2e_log "a click outside closes everything"
open_selector
# shellcheck disable=SC2046
xdotool mousemove $(notepad_point) click 1
wait_for '[[ $(boxes) == 0 ]]' || e2e_fail "the click outside left $(boxes) boxes open"
# The click put notepad's caret where it hit; the typing goes on at the end.
keys ctrl+End
expect_closed "a click outside"

e2e_log "the quick input box runs a typed command with its parameters"
open_selector
keys Home
typed 'hi Bob'
keys Return
wait_for "notepad_text | grep -q 'Hello Bob!\$'" || e2e_fail "notepad shows '$(notepad_text)'"
expect_closed "the quick input box"

e2e_log "an unknown command in the quick input box is reported"
open_selector
keys Home
typed 'nosuch'
keys Return
wait_for "grep -qx 'error: Invalid command.' '$run_log'" || e2e_fail "no error was reported: $(cat "$run_log" 2>/dev/null)"
expect_closed "an unknown command"

e2e_log "a command shared by two actions offers just those two"
type_text ' shared'
press_keys F12
wait_for '[[ $(boxes) == 1 ]]' || e2e_fail "no selector box showed for a shared command"
screenshot shared 0
before=$(notepad_text)
# shellcheck disable=SC2046
xdotool mousemove $(box_point 50 1)
keys Home Down Return
wait_for_output "${before% shared} second of two" notepad_text || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"
expect_closed "choosing among two"

e2e_log "a selector dismissed by a click elsewhere makes the next trigger erase nothing"
type_text ' shared'
press_keys F12
wait_for '[[ $(boxes) == 1 ]]' || e2e_fail "no selector box showed for a shared command"
# shellcheck disable=SC2046
xdotool mousemove $(notepad_point) click 1
wait_for '[[ $(boxes) == 0 ]]' || e2e_fail "the click left the selector open"
before=$(notepad_text)
open_selector
wintool text TFormRichiListPopup Edit >/dev/null || e2e_fail "the trigger offered the old candidates again"
keys Home
typed 'a03'
keys Return
wait_for "notepad_text | grep -qF '<text 03>'" || e2e_fail "notepad shows '$(notepad_text)'"
after=$(notepad_text)
assert_equals "$before" "${after/<text 03>/}" "notepad's text besides the inserted one"
