#!/bin/bash
# The action editor as a user meets it, from the keyboard alone: new text, launch, website
# and auto-correct actions through the wizard with the proposed commands and descriptions, a
# typed command kept over Back and Next, a refused command and a refused second auto-correct
# action keeping the wizard open, no shortcut carried from an edit into a new action, an
# edited address giving its description, and everything still there after a restart.
# With E2E_SHOTS=FOLDER it keeps a screenshot of every page it passes.
#
#   tests/e2e/action_editor.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
shot() {
  [[ -n ${E2E_SHOTS:-} ]] || return 0
  mkdir -p "$E2E_SHOTS"
  sleep 0.4
  import -window root "$E2E_SHOTS/$1.png" 2>/dev/null || true
}
wizard_shown() { wintool wait-window "$1" 200 >/dev/null 2>&1; }
# new_action: Ctrl+N in the main window opens the wizard on the type page.
new_action() {
  focus_window TFormMain
  press_keys ctrl+n
  wintool wait-window 'Add a new action' $((E2E_TIMEOUT * 1000)) || e2e_fail "Ctrl+N opened no wizard"
  sleep 0.3
}
# keys on the wizard, which has the focus inside the desktop
wizard_keys() {
  local key
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}
wizard_gone() { wait_for "! wizard_shown '$1'" || e2e_fail "the wizard '$1' stayed open"; }
# The program's error box: its text, then closed with Enter.
error_text() { wintool children QuilloraChoiceBox | awk -F'\t' '$1 == "Static" && $2 != "" { print $2; exit }'; }
# The texts of the wizard's visible edit fields, one a line.
wizard_fields() { printf '%s' "$(wintool children "$1" | awk -F'\t' '$1 == "Edit" { print $2 }')"; }
listing() {
  qdbtool list "$database_win" >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/list.txt")"
  tr -d '\r' <"$E2E_DIR/list.txt"
}
exit_and_wait() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null" || e2e_fail "the program did not end"
}

reset_quillora_data
start_quillora
program=$E2E_STARTED_PID

e2e_log "a new text action proposes its leading words and its first line"
new_action
shot type_page
wizard_keys alt+n
shot text_page
type_text 'Hello wonderful world'
wizard_keys alt+n
shot option_page
wait_for_output $'hello\nText: Hello wonderful world' wizard_fields 'Add a new action' ||
  e2e_fail "the option page shows '$E2E_LAST_OUTPUT'"
wizard_keys alt+f
wizard_gone 'Add a new action'

e2e_log "a command typed by the user survives Back and Next"
new_action
wizard_keys alt+n
type_text 'Goodbye all'
wizard_keys alt+n
type_text 'gba'
wizard_keys alt+b alt+n alt+f
wizard_gone 'Add a new action'

e2e_log "a new launch action: the stem, two lines, and a running program offered"
new_action
wizard_keys alt+2 alt+n
shot launch_page
type_text 'C:\Tools\my-app.beta.exe'
wizard_keys alt+n
wait_for_output $'my\nRun: my-app.beta.exe\\nFile path in C:\\Tools' wizard_fields 'Add a new action' ||
  e2e_fail "the launch option page shows '$E2E_LAST_OUTPUT'"
wizard_keys alt+f
wizard_gone 'Add a new action'
new_action
wizard_keys alt+2 alt+n
# The program list drops down with the running programs' paths; the first is taken.
wizard_keys F4
shot launch_running_programs
wizard_keys Down Return
wizard_keys alt+n
type_text 'running'
wizard_keys alt+f
wizard_gone 'Add a new action'

e2e_log "a command with a space is refused by Finish, naming it, and nothing is added"
new_action
wizard_keys alt+n
type_text 'x y'
wizard_keys alt+n
type_text 'a b'
wizard_keys alt+f
wintool wait-window QuilloraChoiceBox $((E2E_TIMEOUT * 1000)) || e2e_fail "Finish showed no error"
shot space_refused
assert_equals 'Command can not include following text,\nSpace' "$(error_text)" "the error"
wizard_keys Return
wizard_shown 'Add a new action' || e2e_fail "the wizard closed after the error"
wizard_keys Escape
wizard_gone 'Add a new action'

if [[ -n ${E2E_SHOTS:-} ]]; then
  e2e_log "the other type pages, for the screenshots"
  pages=(3:document 4:folder 5:website 6:mail 7:clipboard 8:multiple_clipboard)
else
  pages=()
fi
for page in "${pages[@]}"; do
  new_action
  wizard_keys "alt+${page%%:*}" alt+n
  shot "${page#*:}_page"
  wizard_keys Escape
  wizard_gone 'Add a new action'
done

e2e_log "a second auto-correct action is refused on the type page"
new_action
wizard_keys alt+9 alt+n
shot autocorrect_option_page
wizard_keys alt+f
wizard_gone 'Add a new action'
new_action
wizard_keys alt+9 alt+n
wintool wait-window QuilloraChoiceBox $((E2E_TIMEOUT * 1000)) || e2e_fail "a second auto-correct action was not refused"
assert_equals 'An Auto Correct/Text action already exists.\nThis action only needs one instance.' "$(error_text)" \
  "the refusal"
wizard_keys Return
wizard_shown 'Add a new action' || e2e_fail "the wizard closed after the refusal"
shot autocorrect_refused
wizard_keys Escape
wizard_gone 'Add a new action'

e2e_log "a website's edited address gives the description"
new_action
wizard_keys alt+5 alt+n
type_text 'http://www.Example.com/'
wizard_keys alt+n alt+f
wizard_gone 'Add a new action'
focus_window TFormMain
press_keys F4
wintool wait-window 'Edit the selected action' $((E2E_TIMEOUT * 1000)) || e2e_fail "F4 opened no editor"
sleep 0.3
shot website_edit
type_text 'http://www.Other.org/'
wizard_keys alt+f
wizard_gone 'Edit the selected action'

e2e_log "an edit of an action with a shortcut leaves no shortcut to the next new action"
new_action
wizard_keys alt+1 alt+n
type_text 'with key'
wizard_keys alt+n
type_text 'wk'
wizard_keys alt+h Tab Tab ctrl+shift+k
shot option_page_shortcut
# Out of the shortcut box, which takes every key chord (Alt too).
wizard_keys Tab alt+f
wizard_gone 'Add a new action'
focus_window TFormMain
press_keys F4
wintool wait-window 'Edit the selected action' $((E2E_TIMEOUT * 1000)) || e2e_fail "F4 opened no editor"
sleep 0.3
wizard_keys Escape
wizard_gone 'Edit the selected action'
new_action
wizard_keys alt+1 alt+n
type_text 'no key'
wizard_keys alt+n
shot option_page_after_edit
type_text 'nk'
wizard_keys alt+f
wizard_gone 'Add a new action'

e2e_log "a new category"
focus_window TFormMain
press_keys alt+e a
wintool wait-window 'Add a new category' $((E2E_TIMEOUT * 1000)) || e2e_fail "no category wizard"
shot category_page
type_text 'grp'
wizard_keys alt+f
wizard_gone 'Add a new category'

exit_and_wait "$program"
list=$(listing)
e2e_log "saved: $list"
expect_line() { grep -qF -- "$1" <<<"$list" || e2e_fail "the database lacks '$1': $list"; }
expect_line $'hello\tType text\tText: Hello wonderful world'
expect_line $'gba\tType text\tText: Goodbye all'
expect_line $'my\tLauch application\tRun: my-app.beta.exe'
expect_line $'running\tLauch application\tRun: '
expect_line $'example\tBrowse website\tBrowse: Other.org'
expect_line $'grp\tCategory\tCategory'
[[ $(grep -c 'Auto Correct' <<<"$list") == 1 ]] || e2e_fail "not one auto-correct action: $list"
grep -q '^a b' <<<"$list" && e2e_fail "the refused command was added: $list"
[[ $(grep -c 'used [0-9]' <<<"$list") == 9 ]] || e2e_fail "not nine actions: $list"
qdbtool export "$database_win" 'C:\actions.xml' --format xml >"$E2E_DIR/export.log" 2>&1 ||
  e2e_fail "qdbtool export failed: $(cat "$E2E_DIR/export.log")"
cp "$WINEPREFIX/drive_c/actions.xml" "$E2E_DIR/actions.xml"

e2e_log "after a restart the text action runs from notepad"
start_quillora
program=$E2E_STARTED_PID
start_notepad
# The hooks may start after the window shows: the first tries can stay unanswered.
for try in 1 2 3 4; do
  # shellcheck disable=SC2046
  xdotool mousemove $(wintool window-centre Notepad) click 1
  focus_window Notepad
  press_keys ctrl+a Delete
  type_text 'hello'
  press_keys F12
  wait_for_output -t 5 'Hello wonderful world' window_text Notepad Edit && break
  ((try < 4)) || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"
done
grep -q 'cmd_="wk"[^>]* sc_="[1-9]' "$E2E_DIR/actions.xml" || e2e_fail "the action made with a shortcut has none"
grep -q 'cmd_="nk"[^>]* sc_="0"' "$E2E_DIR/actions.xml" || e2e_fail "the new action after the edit has a shortcut"
exit_and_wait "$program"
