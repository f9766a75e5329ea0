#!/bin/bash
# The action editor's helpers and keys, from the keyboard and mouse as a user would: a
# favorite chosen for a website (its address and its title taken), a double click on a type
# going on to its page, Enter on the last page finishing, and the multiple-clipboard page's
# capture and purge rules stored with its new store. With E2E_SHOTS=FOLDER it keeps
# screenshots of the dialog and the pages.
#
#   tests/e2e/action_editor_helpers.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"
# shellcheck source=tests/e2e/action_editor_lib.sh
source "$(dirname "$0")/action_editor_lib.sh"

reset_quillora_data
# The user's favorites: a folder (listed first) and a favorite beside it.
favorites="$WINEPREFIX/drive_c/users/root/Favorites"
rm -rf "$favorites"
mkdir -p "$favorites/Work"
printf '[InternetShortcut]\r\nURL=http://intranet/wiki\r\n' >"$favorites/Work/Wiki.url"
printf '[DEFAULT]\r\nBASEURL=http://wrong/\r\n[InternetShortcut]\r\nURL=http://www.Daily-News.com/\r\n' \
  >"$favorites/Daily News.url"
store_win='C:\rules-store'
rm -rf "$WINEPREFIX/drive_c/rules-store"
start_quillora
program=$E2E_STARTED_PID

e2e_log "a favorite chosen gives the address and its title"
new_action
wizard_keys alt+5 alt+n alt+v
wintool wait-window 'Select a favorite' $((E2E_TIMEOUT * 1000)) || e2e_fail "Favorites opened no dialog"
sleep 0.3
shot favorites_dialog
# On the folder OK can not be pressed; the favorite below it can.
assert_equals 0 "$(wintool enabled 'Select a favorite' OK | tr -d '\r')" "OK on a folder"
wizard_keys Down
assert_equals 1 "$(wintool enabled 'Select a favorite' OK | tr -d '\r')" "OK on a favorite"
wizard_keys Return
wizard_gone 'Select a favorite'
wait_for_output 'http://www.Daily-News.com/' wizard_fields 'Add a new action' ||
  e2e_fail "the website page shows '$E2E_LAST_OUTPUT'"
wizard_keys alt+n
shot favorite_option_page
wait_for_output $'daily-news\nDaily News.url' wizard_fields 'Add a new action' ||
  e2e_fail "the option page shows '$E2E_LAST_OUTPUT'"

e2e_log "Enter on the last page presses Finish"
# The focus is in the command field.
wizard_keys Return
wizard_gone 'Add a new action'

e2e_log "a double click on a type goes on to its page"
new_action
# shellcheck disable=SC2046
xdotool mousemove $(wintool child-centre 'Add a new action' '&3  Open document' | tr -d '\r') click --repeat 2 --delay 60 1
wait_for "wintool children 'Add a new action' | grep -q 'Please choose the document'" ||
  e2e_fail "the double click did not go on: $(wintool children 'Add a new action')"
type_text 'C:\Docs\report.txt'
wizard_keys alt+n alt+f
wizard_gone 'Add a new action'

e2e_log "the multiple-clipboard page's rules go into the new store"
new_action
wizard_keys alt+8 alt+n
shot multiple_clipboard_page
type_text "$store_win"
# Purge by disk usage, at most 7 MB; duplicates allowed.
wizard_keys alt+i alt+s End shift+Home
type_text '7'
shot multiple_clipboard_rules
wizard_keys alt+n
type_text 'mcr'
wizard_keys alt+f
wizard_gone 'Add a new action'

exit_and_wait "$program"
list=$(listing)
e2e_log "saved: $list"
expect_line() { grep -qF -- "$1" <<<"$list" || e2e_fail "the database lacks '$1': $list"; }
expect_line $'daily-news\tBrowse website\tDaily News.url'
expect_line $'report\tOpen document\tOpen: report.txt'
expect_line $'mcr\tMultiple Clipboard'
index=$(nvtree dump "$store_win\\clipindex.dat" | tr -d '\r') || e2e_fail "the new store has no index: $index"
e2e_log "the store's index: $(grep MCList_ <<<"$index" | tr '\n' ' ')"
grep -Eq 'MCList_PurgeType_.*\b3\b' <<<"$index" || e2e_fail "the store does not purge by disk usage: $index"
grep -Eq 'MCList_PurgeMaxDiskUsage_.*\b7168\b' <<<"$index" || e2e_fail "the store's limit is not 7 MB: $index"
