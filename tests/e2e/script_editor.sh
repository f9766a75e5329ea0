#!/bin/bash
# The script editor as a user meets it: Tools > Script editor opens it from the main window; a
# new VBScript with an "é" saved as a file has exactly its bytes and reopens the same, the title
# shows the file's name and Save is disabled until the next change; a script typing "hi" into
# notepad runs with Run disabled and Stop enabled, and Stop ends its sleeping loop; a syntax
# error on line 3 gives one entry, whose double click puts the caret there; Replace All asks
# near each match and replacing a text with itself asks nothing; closing with unsaved changes
# asks to save and No keeps the file as it was.
#
#   tests/e2e/script_editor.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

folder=$WINEPREFIX/drive_c/script-editor-test
folder_win='C:\script-editor-test'
rm -rf "$folder"
mkdir -p "$folder"

# The editor's caption now (it carries the file's name, the language and a "*" while modified).
editor() { wintool windows | tr -d '\r' | awk -F'\t' '$2 == "visible" && $5 ~ / - Script editor$/ { printf "%s", $5; exit }'; }
editor_text() { wintool text "$(editor)" RichEdit20W | tr -d '\r'; }
enabled() { wintool enabled "$(editor)" "$1" | tr -d '\r'; }
focus_editor() { focus_window "$(editor)"; }
paste_text() {
  clipboard_set "$1"
  sleep 0.5
  press_keys ctrl+v
}
# The caret's place in the focused control: "CLASS X Y".
caret() { wintool focus | tr -d '\r'; }

reset_quillora_data
start_quillora
quillora=$E2E_STARTED_PID
start_notepad

e2e_log "Tools > Script editor opens the editor; New in VBScript"
wintool command TFormMain 135 || e2e_fail "could not post Tools > Script editor"
wait_for_output 'Untitled (JavaScript) - Script editor' editor || e2e_fail "the editor did not open"
focus_editor
press_keys ctrl+n
wintool wait-window 'Script language' $((E2E_TIMEOUT * 1000)) || e2e_fail "New did not ask for the language"
press_keys Down Return
wait_for_output 'Untitled (VBScript) - Script editor' editor || e2e_fail "the new script is not VBScript"
assert_equals 0 "$(enabled Save)" "Save of an unchanged new script"

e2e_log "A script with an é saved as a file: its bytes, its title, Save disabled until a change"
focus_editor
# xdotool can't type characters beyond the keyboard's map into Wine: those are pasted from X.
type_text 's = "caf'
paste_text 'é'
type_text '"'
wait_for_output '*Untitled (VBScript) - Script editor' editor || e2e_fail "the title does not show the change"
assert_equals 1 "$(enabled Save)" "Save of a changed script"
press_keys ctrl+s
wintool wait-window 'Save As' $((E2E_TIMEOUT * 1000)) || e2e_fail "Save did not ask for a file name"
type_text "$folder_win\\first"
press_keys Return
wait_for_output 'first.vbs (VBScript) - Script editor' editor || e2e_fail "the title does not show the saved file"
assert_equals "$(printf 's = "caf\xe9"' | od -An -tx1)" "$(od -An -tx1 <"$folder/first.vbs")" "the saved file's bytes"
assert_equals 0 "$(enabled Save)" "Save right after saving"
focus_editor
type_text ' '
paste_text 'ł'
wait_for_output 1 enabled Save || e2e_fail "Save stays disabled after a change"
press_keys ctrl+s
wait_for_output 'first.vbs (VBScript) - Script editor' editor || e2e_fail "Save did not save"
# A character beyond the code page: UTF-8 with a byte-order mark, nothing lost.
assert_equals "$(printf '\xef\xbb\xbfs = "caf\xc3\xa9" \xc5\x82' | od -An -tx1)" "$(od -An -tx1 <"$folder/first.vbs")" \
  "the saved file's bytes with a character beyond the code page"
press_keys ctrl+o
wintool wait-window 'Open' $((E2E_TIMEOUT * 1000)) || e2e_fail "Open did not show its dialog"
type_text "$folder_win\\first.vbs"
press_keys Return
wait_for_output 's = "café" ł' editor_text || e2e_fail "the file did not reopen the same"
import -window root "$E2E_DIR/saved.png" 2>/dev/null || true

e2e_log "A syntax error on line 3: one entry; its double click puts the caret there"
focus_editor
press_keys ctrl+a Delete ctrl+Home
x0=$(caret | cut -d' ' -f2)
y0=$(caret | cut -d' ' -f3)
type_text 'x = 1'
press_keys Return
type_text 'y = 2'
press_keys Return
y1=$(caret | cut -d' ' -f3)
type_text 'If x Then y = ('
press_keys F9
wait_for '[[ -n $(wintool text "$(editor)" ListBox | tr -d "\r") ]]' || e2e_fail "the error gave no entry"
sleep 1
entries=$(wintool text "$(editor)" ListBox | tr -d '\r')
e2e_log "error list: $entries"
assert_equals 1 "$(printf '%s\n' "$entries" | grep -c .)" "entries of one syntax error"
[[ $entries == 'Line 3, position '* ]] || e2e_fail "the entry is not on line 3: $entries"
position=$(sed -E 's/^Line 3, position ([0-9]+).*/\1/' <<<"$entries")
import -window root "$E2E_DIR/error-list.png" 2>/dev/null || true
press_keys ctrl+Home
read -r left top right bottom < <(wintool window-rect "$(editor)" | tr -d '\r')
# The list's first row: the list sits above the status line at the bottom of the window.
xdotool mousemove $((left + 60)) $((bottom - 130)) click --repeat 2 --delay 80 1
# Line 3 is where the caret was after two line breaks; the reported position lies to the right.
wait_for '[[ $(caret) == "RichEdit20W "* && $(caret | cut -d" " -f3) == "$y1" && $(caret | cut -d" " -f2) -gt "$x0" ]]' ||
  e2e_fail "the double click did not put the caret on line 3 (caret $(caret); line 1 at $x0 $y0, line 3 at $y1)"
e2e_log "caret after the double click: $(caret); line 1 at $x0,$y0; reported position $position"

e2e_log "Replace All with a prompt, and a text replaced by itself"
focus_editor
press_keys ctrl+a Delete
type_text 'a = 1 : b = a + a'
press_keys ctrl+Home ctrl+h
wintool wait-window 'Replace text' $((E2E_TIMEOUT * 1000)) || e2e_fail "Replace did not show its dialog"
type_text 'a'
press_keys Tab
type_text 'zz'
press_keys Return
wintool wait-window 'Confirm replace' $((E2E_TIMEOUT * 1000)) || e2e_fail "Replace All did not ask"
read -r cl ct _ _ < <(wintool window-rect 'Confirm replace' | tr -d '\r')
read -r el et er eb < <(wintool window-rect "$(editor)" | tr -d '\r')
((cl >= el - 200 && cl <= er && ct >= et && ct <= eb)) || e2e_fail "the prompt is not near the match ($cl,$ct; editor $el $et $er $eb)"
import -window root "$E2E_DIR/replace-prompt.png" 2>/dev/null || true
press_keys Return
wait_for_output 'zz = 1 : b = a + a' editor_text || e2e_fail "Yes did not replace the first match"
wintool wait-window 'Confirm replace' $((E2E_TIMEOUT * 1000)) || e2e_fail "the second match was not asked"
press_keys alt+a
wait_for_output 'zz = 1 : b = zz + zz' editor_text || e2e_fail "Yes to all did not replace the rest"
press_keys ctrl+Home ctrl+h
wintool wait-window 'Replace text' $((E2E_TIMEOUT * 1000)) || e2e_fail "Replace did not show its dialog again"
press_keys ctrl+a
type_text 'zz'
press_keys Tab ctrl+a
type_text 'zz'
press_keys Return
sleep 1
wintool wait-window 'Confirm replace' 500 && e2e_fail "replacing a text with itself asked"
assert_equals 'zz = 1 : b = zz + zz' "$(editor_text)" "the text after replacing zz with zz"

e2e_log "Run a script typing hi into notepad; Run and Stop follow it; Stop ends its loop"
focus_editor
press_keys ctrl+a Delete
type_text 'Sleep 3000'
press_keys Return
type_text 'SendText "hi"'
press_keys Return
type_text 'Do'
press_keys Return
type_text 'Sleep 100'
press_keys Return
type_text 'Loop'
caption=$(editor)
press_keys F9
# The script types after its first sleep, into whatever window is in front then.
focus_window Notepad
wait_for_output 1 wintool enabled "$caption" Stop || e2e_fail "Stop is not enabled while the script runs"
assert_equals 0 "$(wintool enabled "$caption" Run | tr -d '\r')" "Run while the script runs"
wait_for_output hi notepad_text || e2e_fail "the script did not type hi into notepad"
assert_equals 1 "$(wintool enabled "$caption" Stop | tr -d '\r')" "Stop while the script loops"
started=$(date +%s%N)
wintool command "$caption" 5061 || e2e_fail "could not post Stop"
wait_for -t 3 '[[ $(wintool enabled "$caption" Run | tr -d "\r") == 1 ]]' || e2e_fail "Stop did not end the script"
e2e_log "the script ended $(( ($(date +%s%N) - started) / 1000000 )) ms after Stop was posted (wintool's own calls included)"
assert_equals 0 "$(wintool enabled "$caption" Stop | tr -d '\r')" "Stop after the script ended"

e2e_log "Closing with unsaved changes asks to save; No keeps the file"
before=$(md5sum <"$folder/first.vbs")
wintool close "$caption" || e2e_fail "could not close the editor"
wintool wait-window 'Script editor' $((E2E_TIMEOUT * 1000)) || e2e_fail "closing did not ask to save"
import -window root "$E2E_DIR/close-question.png" 2>/dev/null || true
press_keys alt+n
wait_for '[[ -z $(editor) ]]' || e2e_fail "No did not close the editor"
assert_equals "$before" "$(md5sum <"$folder/first.vbs")" "the file after No"

exit_quillora || e2e_fail "could not ask the program to exit"
wait_for "! kill -0 $quillora 2>/dev/null || grep -q '^State:.*Z' /proc/$quillora/status" || e2e_fail "the program still runs"
