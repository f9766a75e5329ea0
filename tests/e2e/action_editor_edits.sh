#!/bin/bash
# The action editor's checks and edits, from the keyboard alone: a second auto-correct action
# refused on the type page, an edited web address giving the description, a shortcut set in
# the wizard and none carried from an edit into the next new action, a new category.
#
#   tests/e2e/action_editor_edits.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"
# shellcheck source=tests/e2e/action_editor_lib.sh
source "$(dirname "$0")/action_editor_lib.sh"

reset_quillora_data
start_quillora
program=$E2E_STARTED_PID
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
expect_line $'example\tBrowse website\tBrowse: Other.org'
expect_line $'grp\tCategory\tCategory'
[[ $(grep -c 'Auto Correct' <<<"$list") == 1 ]] || e2e_fail "not one auto-correct action: $list"
# The first start made the four sample actions; five more were made here.
[[ $(grep -c 'used [0-9]' <<<"$list") == 9 ]] || e2e_fail "not the four samples and five new actions: $list"
qdbtool export "$database_win" 'C:\actions.xml' --format xml >"$E2E_DIR/export.log" 2>&1 ||
  e2e_fail "qdbtool export failed: $(cat "$E2E_DIR/export.log")"
grep -q 'cmd_="wk"[^>]* sc_="[1-9]' "$WINEPREFIX/drive_c/actions.xml" || e2e_fail "the action made with a shortcut has none"
grep -q 'cmd_="nk"[^>]* sc_="0"' "$WINEPREFIX/drive_c/actions.xml" || e2e_fail "the new action after the edit has a shortcut"
