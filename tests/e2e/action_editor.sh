#!/bin/bash
# The action editor as a user meets it, from the keyboard alone: new text and launch actions
# through the wizard with the proposed commands and descriptions, a typed command kept over
# Back and Next, a running program offered, a refused command keeping the wizard open, and
# the text action running from notepad after a restart. With E2E_SHOTS=FOLDER it keeps a
# screenshot of every page it passes (and tours the other type pages for them).
#
#   tests/e2e/action_editor.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"
# shellcheck source=tests/e2e/action_editor_lib.sh
source "$(dirname "$0")/action_editor_lib.sh"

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

exit_and_wait "$program"
list=$(listing)
e2e_log "saved: $list"
expect_line() { grep -qF -- "$1" <<<"$list" || e2e_fail "the database lacks '$1': $list"; }
expect_line $'hello\tType text\tText: Hello wonderful world'
expect_line $'gba\tType text\tText: Goodbye all'
expect_line $'my\tLauch application\tRun: my-app.beta.exe'
expect_line $'running\tLauch application\tRun: '
grep -q '^a b' <<<"$list" && e2e_fail "the refused command was added: $list"
# The first start made the four sample actions; four more were made here.
[[ $(grep -c 'used [0-9]' <<<"$list") == 8 ]] || e2e_fail "not the four samples and four new actions: $list"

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
exit_and_wait "$program"
