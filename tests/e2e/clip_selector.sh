#!/bin/bash
# The clip selector as a user meets it: three texts copied in X, the multiple clipboard's
# command typed in notepad with the trigger opens the selector over notepad (newest first on
# the recent page, Ctrl+Tab switches pages), Down and Enter paste the chosen text into notepad,
# which is in front again with the user's clipboard given back. A clip deleted in the
# selector waits in the trash can, whose clips lose their files when the program exits.
#
#   tests/e2e/clip_selector.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
store="$data/Clips"
store_win="${database_win%\\*}\\Clips"
selector='Quillora - Clips'
nvtree() { "$WINELOADER" "$QUILLORA_BUILD_DIR/src/tools/nvtree/nvtree.exe" "$@"; }
copy() {
  printf '%s' "$1" | xclip -selection clipboard -t text/plain -i -quiet >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}
clip_files() { find "$store" -maxdepth 1 -name '*.clipdata' -printf '%f\n' 2>/dev/null | sort; }
clip_count() { clip_files | wc -l; }
wait_clips() {
  wait_for "[[ \$(clip_count) -eq $1 ]]" || e2e_fail "$2: $(clip_count) clip files instead of $1"
  sleep 1
}
notepad_text() { window_text Notepad Edit | sed -z 's/\r\n/\\n/g; s/\n$//'; }
screenshot() { command -v import >/dev/null && import -window root "$E2E_DIR/$1.png" 2>/dev/null; }
selector_shown() { wintool is-foreground "$selector" 2>/dev/null | grep -q 1; }
# open_selector: the command and the trigger typed in notepad; the selector comes to the front.
open_selector() {
  focus_window Notepad
  type_text 'clips'
  press_keys F12
  wait_for selector_shown || e2e_fail "the clip selector did not come up: $(wintool windows | grep -i visible)"
  sleep 0.5
}
selector_gone() { ! wintool windows 2>/dev/null | grep -F "$selector" | grep -q visible; }

reset_quillora_data
mkdir -p "$data"
# A category that takes only HTML: the tree page starts with the texts, the category last.
qdbtool add-multiclip "$database_win" "$store_win" --command clips --category 'Web:types=html' \
  >"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"

start_quillora
run=$E2E_STARTED_PID
start_notepad
for text in 'first text' 'second text' 'third text'; do
  copy "$text"
  wait_clips $(($(clip_count) + 1)) "copying '$text'"
done

e2e_log "Ctrl+Tab shows the recent clips; Down and Enter paste the second newest"
open_selector
screenshot selector
press_keys ctrl+Tab
sleep 0.3
press_keys Down
sleep 0.3
screenshot selector_recent
press_keys Return
wait_for_output 'second text' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
wait_for "wintool is-foreground Notepad | grep -q 1" || e2e_fail "notepad is not in front again"
wait_for_output 'third text' clipboard_get || e2e_fail "the user's clipboard holds '$E2E_LAST_OUTPUT' afterwards"
sleep 1
assert_equals 3 "$(clip_count)" "the paste stored no clip of its own"

e2e_log "the selector opens on the page it was left on; Ctrl+Tab goes back to the tree"
focus_window Notepad
press_keys ctrl+a BackSpace
open_selector
press_keys ctrl+Tab
sleep 0.3
# The tree's last node is the category: OK is not possible, Enter leaves the selector open.
press_keys End Return
sleep 1
selector_shown || e2e_fail "Enter on a category closed the selector"
press_keys Escape
wait_for selector_gone || e2e_fail "Esc did not close the selector"
assert_equals '' "$(notepad_text)" "notepad after a cancelled choice"

e2e_log "switching away cancels; Delete moves the newest clip into the trash can"
open_selector
wintool foreground TFormMain >/dev/null 2>&1
wait_for selector_gone || e2e_fail "losing the activation did not close the selector"
open_selector
press_keys ctrl+Tab
sleep 0.3
# The index is written with every fourth capture only: the newest clip's file is the last made.
newest=$(cd "$store" && ls -t -- *.clipdata | head -1)
[[ -n $newest ]] || e2e_fail "no clip files in $store"
press_keys Delete
sleep 0.5
press_keys Escape
wait_for selector_gone || e2e_fail "Esc did not close the selector"
[[ -f $store/$newest ]] || e2e_fail "the deleted clip's file went before the trash was emptied"
exit_quillora || e2e_fail "could not ask the program to exit"
wait_for "! kill -0 $run 2>/dev/null || grep -q '^State:.*Z' /proc/$run/status" || e2e_fail "the program did not end"
[[ ! -f $store/$newest ]] || e2e_fail "the deleted clip's file $newest is still there after the trash was emptied"
assert_equals 2 "$(clip_count)" "clip files after the trash was emptied"
nvtree clips "$store_win" | tr -d '\r' | grep -qF '"Text: second text"' || e2e_fail "the other clips are gone: $(nvtree clips "$store_win")"
