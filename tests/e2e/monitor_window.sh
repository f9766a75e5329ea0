#!/bin/bash
# The monitor window while the user types in notepad: the matching commands in their colours
# (checked by the screenshot's pixels), a click on a line that runs it while notepad keeps
# the front, its focus and its caret, "Invalid command." after an unknown command, and the
# caret-following style that sits just above the caret.
#
#   tests/e2e/monitor_window.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

command -v convert >/dev/null && convert -version 2>/dev/null | grep -q ImageMagick ||
  e2e_fail "ImageMagick is needed for the screenshots (apt-get install imagemagick)"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
seed() { qdbtool add-text "$database_win" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"; }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
monitor_text() { window_text TFormQAHint | tr -d '\r'; }
is_visible() { wintool windows | grep -q "visible.*	$1	"; }
# prefer KEY=VALUE...: the preferences file the program reads at start.
prefer() {
  local attributes=
  for pair in "$@"; do attributes+=" ${pair%%=*}=\"${pair#*=}\""; done
  mkdir -p "$data"
  printf '<?xml version="1.0" standalone="yes"?>\r\n<xnv>\r\n    <root%s/>\r\n    <meta version="256"/>\r\n</xnv>\r\n' \
    "$attributes" >"$data/Quillora.prefer"
}
# shot NAME: the Wine desktop as a picture; coordinates in it are the Windows screen's.
# The monitor window's rectangle is read again with every picture: the window follows the work
# area, which Wine's task bar may still change after the program placed it.
shot() {
  local rect
  rect=$(wintool window-rect TFormQAHint 2>/dev/null | tr -d '\r') && read -r MON_LEFT MON_TOP MON_RIGHT MON_BOTTOM <<<"$rect"
  import -window "$E2E_DESKTOP_WINDOW" "$E2E_DIR/$1.png" 2>/dev/null || e2e_fail "no screenshot"
}
# count_pixels NAME X Y W H CONDITION: how many pixels of the area satisfy the fx condition.
count_pixels() {
  convert "$E2E_DIR/$1.png" -crop "$4x$5+$2+$3" +repage -fx "$6 ? 1 : 0" -format '%[fx:round(mean*w*h)]' info:
}
# The monitor window's rectangle: MON_LEFT MON_TOP MON_RIGHT MON_BOTTOM.
monitor_rect() {
  read -r MON_LEFT MON_TOP MON_RIGHT MON_BOTTOM < <(wintool window-rect TFormQAHint | tr -d '\r') ||
    e2e_fail "the monitor window was not found"
}
# line_area N: x y w h of line N's inside (at 96 DPI: 1-pixel frame, 16-pixel lines).
line_area() { echo "$((MON_LEFT + 1)) $((MON_TOP + 1 + 16 * $1)) $((MON_RIGHT - MON_LEFT - 2)) 16"; }
# pixels_in_line NAME N CONDITION
pixels_in_line() {
  local x y w h
  read -r x y w h < <(line_area "$2")
  count_pixels "$1" "$x" "$y" "$w" "$h" "$3"
}
BLUE='(b > 0.8 && r < 0.25 && g < 0.25)'
GREEN='(g > 0.35 && g < 0.65 && r < 0.2 && b < 0.2)'
LIGHT_GREEN='(abs(r - 192/255) < 0.02 && abs(g - 1) < 0.02 && abs(b - 192/255) < 0.02)'
LIGHT_RED='(abs(r - 1) < 0.02 && abs(g - 204/255) < 0.02 && abs(b - 204/255) < 0.02)'
WINDOW_COLOUR='(abs(r - 254/255) < 0.02 && abs(g - 254/255) < 0.02 && abs(b - 222/255) < 0.02)'
# At least N pixels of the line satisfy the condition.
expect_pixels() {
  local name=$1 line=$2 what=$3 condition=$4 least=$5 found
  found=$(pixels_in_line "$name" "$line" "$condition")
  ((found >= least)) || e2e_fail "$name: line $line has $found $what pixels, expected at least $least (see $E2E_DIR/$name.png)"
}
expect_no_pixels() {
  local name=$1 line=$2 what=$3 condition=$4 found
  found=$(pixels_in_line "$name" "$line" "$condition")
  ((found == 0)) || e2e_fail "$name: line $line has $found $what pixels, expected none (see $E2E_DIR/$name.png)"
}

# qdbtool describes a text action by its text.
SI_LINES=$'sig [Best regards, Ann Example]\nsign [Signed]\nsignature [Ann Example, Example Ltd]'
reset_quillora_data
mkdir -p "$data"
seed sig 'Best regards, Ann Example'
seed sign 'Signed'
seed signature 'Ann Example, Example Ltd'
prefer HintWindowItemCount=3

start_notepad
start_quillora
wait_for "is_visible TFormQAHint" || e2e_fail "the monitor window is not shown in its always-visible style"
# Right after the program's own window came up, the first keys may still go nowhere: a probe
# key shows when typing reaches notepad.
keys_reach_notepad() {
  local tries
  for tries in 1 2 3 4 5; do
    focus_window Notepad
    type_text '#'
    if wait_for -t 3 "[[ \$(notepad_text) == *'#' ]]"; then
      press_keys BackSpace
      wait_for "[[ \$(notepad_text) != *'#' ]]" && return 0
    fi
  done
  e2e_fail "keys typed do not reach notepad"
}
keys_reach_notepad
type_text 'Dear Bob, '
wait_for_output 'Dear Bob, ' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT' after typing"

e2e_log "typing shows the matching commands in colour"
type_text 'si'
wait_for_output "$SI_LINES" monitor_text || e2e_fail "the monitor shows '$E2E_LAST_OUTPUT'"
monitor_rect
assert_equals 220 $((MON_RIGHT - MON_LEFT)) "the monitor window's width"
assert_equals $((3 * 16 + 2)) $((MON_BOTTOM - MON_TOP)) "the monitor window's height for three lines"
sleep 0.3
shot typed_si
for line in 0 1 2; do
  expect_pixels typed_si $line "blue (typed)" "$BLUE" 4
  expect_pixels typed_si $line "green (completion)" "$GREEN" 4
  expect_pixels typed_si $line "window-coloured" "$WINDOW_COLOUR" 500
  expect_no_pixels typed_si $line "light green" "$LIGHT_GREEN"
done

type_text 'g'
wait_for_output "$SI_LINES" monitor_text || e2e_fail "after 'sig' the monitor shows '$E2E_LAST_OUTPUT'"
sleep 0.3
shot typed_sig
expect_pixels typed_sig 0 "light green (exact match)" "$LIGHT_GREEN" 500
expect_no_pixels typed_sig 0 "green (completion)" "$GREEN"
expect_no_pixels typed_sig 1 "light green" "$LIGHT_GREEN"

e2e_log "a typed text no command begins with stands on light red"
type_text ' xyz'
wait_for_output 'xyz' monitor_text || e2e_fail "after 'xyz' the monitor shows '$E2E_LAST_OUTPUT'"
sleep 0.3
shot typed_xyz
expect_pixels typed_xyz 0 "light red (no match)" "$LIGHT_RED" 500
expect_no_pixels typed_xyz 1 "light red" "$LIGHT_RED"

e2e_log "a click on a line runs its command in notepad, which keeps the front and its focus"
type_text ' si'
wait_for_output "$SI_LINES" monitor_text || e2e_fail "the monitor shows '$E2E_LAST_OUTPUT'"
read -r x y _ _ < <(line_area 2)
xdotool mousemove $((x + 60)) $((y + 8)) click 1
wait_for_output 'Dear Bob, sig xyz Ann Example, Example Ltd' notepad_text ||
  e2e_fail "after the click notepad holds '$E2E_LAST_OUTPUT'"
assert_equals 1 "$(wintool is-foreground Notepad | tr -d '\r')" "notepad in front after the click"
focus=$(wintool focus | tr -d '\r')
[[ $focus == Edit\ * ]] || e2e_fail "after the click the focus is '$focus', not notepad's edit control with its caret"
# Typing goes on where it was, without clicking notepad first. (Under Wine's virtual desktop
# keys typed while the pointer still rests on a window that did not take the activation go
# nowhere until the pointer moves, whatever the foreground: the user's hand goes back to the
# text first here.)
xdotool mousemove 300 300
type_text '!'
wait_for_output 'Dear Bob, sig xyz Ann Example, Example Ltd!' notepad_text ||
  e2e_fail "typing after the click gave '$E2E_LAST_OUTPUT'"

e2e_log "an unknown command and the trigger show \"Invalid command.\" on light red"
type_text ' qqq'
press_keys F12
wait_for_output 'Invalid command.' monitor_text || e2e_fail "after an unknown command the monitor shows '$E2E_LAST_OUTPUT'"
sleep 0.3
shot invalid
expect_pixels invalid 0 "light red" "$LIGHT_RED" 500
assert_equals 'Dear Bob, sig xyz Ann Example, Example Ltd! qqq' "$(notepad_text)" "notepad's text after an unknown command"

e2e_log "the caret-following style sits above the caret and pops up only on a match"
exit_quillora
wait_for "! is_visible TFormMain && ! wintool windows | grep -q TFormQAHint" || e2e_fail "the program did not end"
prefer HintWindowItemCount=2 HintWindowShowStyle=2
start_quillora
sleep 0.5
is_visible TFormQAHint && e2e_fail "the caret-following monitor is shown before anything matches"
keys_reach_notepad
press_keys ctrl+End Return
type_text 'Later: si'
wait_for "is_visible TFormQAHint" || e2e_fail "the caret-following monitor did not pop up on a match"
wait_for_output $'sig [Best regards, Ann Example]\nsign [Signed]' monitor_text || e2e_fail "the popup shows '$E2E_LAST_OUTPUT'"
read -r _ caret_x caret_y < <(wintool focus | tr -d '\r')
monitor_rect
assert_equals $((2 * 16 + 2)) $((MON_BOTTOM - MON_TOP)) "the popup's height for two lines"
assert_equals $((caret_y - 8)) "$MON_BOTTOM" "the popup's bottom, 8 pixels above the caret at y $caret_y"
# The caret was asked before notepad took the last key: within a few characters of it.
((MON_LEFT <= caret_x && caret_x - MON_LEFT < 30)) || e2e_fail "the popup starts at x $MON_LEFT, the caret is at $caret_x"
shot caret
type_text 'x'
wait_for "! is_visible TFormQAHint" || e2e_fail "the popup stayed with nothing matching"
press_keys F12
wait_for_output 'Invalid command.' monitor_text || e2e_fail "in the popup style an unknown command shows '$E2E_LAST_OUTPUT'"
wait_for "is_visible TFormQAHint" || e2e_fail "the popup style does not show \"Invalid command.\""
assert_equals 1 "$(wintool is-foreground Notepad | tr -d '\r')" "notepad in front with the popup shown"
exit_quillora
