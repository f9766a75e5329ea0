#!/bin/bash
# The clip selector as a user meets it: three texts copied in X, the multiple clipboard's
# command typed in notepad with the trigger opens the selector over notepad (newest first on
# the recent page, Ctrl+Tab switches pages), Down and Enter paste the chosen text into notepad,
# which is in front again with the user's clipboard given back. A clip deleted in the
# selector waits in the trash can, whose clips lose their files when the program exits. The
# selector's layout (its place, the page shown, the column widths) is kept in the preferences:
# after a restart it opens on the page it was left on, where it was.
#
#   tests/e2e/clip_selector.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

store=$(clip_store_dir)
store_win=$(clip_store_win)
selector=$E2E_CLIP_SELECTOR
# The selector's layout as the saved preferences hold it (its keeper's lines of nvtree's dump).
selector_keeper() {
  local dump object
  dump=$(nvtree dump "$(quillora_data_dir)/Quillora.prefer" | tr -d '\r')
  object=$(sed -nE 's/^ *MultiClipbrdSelectorStateKeeper = "(_obj__[0-9]+)"$/\1/p' <<<"$dump")
  [[ -n $object ]] || return 0
  awk -v object="$object" '
    inside && match($0, /[^ ]/) <= depth { inside = 0 }
    inside { print }
    $1 == object { inside = 1; depth = match($0, /[^ ]/) }' <<<"$dump"
}
selector_gone() { ! wintool windows 2>/dev/null | grep -F "$selector" | grep -q visible; }

# A category that takes only HTML: the tree page starts with the texts, the category last.
clip_store_setup --command clips --category 'Web:types=html'

start_quillora
run=$E2E_STARTED_PID
start_notepad
for text in 'first text' 'second text' 'third text'; do
  copy text/plain "$text"
  wait_clips $(($(clip_count) + 1)) "copying '$text'"
done

e2e_log "Ctrl+Tab shows the recent clips; Down and Enter paste the second newest"
open_clip_selector
screenshot selector 0
press_keys ctrl+Tab
sleep 0.3
press_keys Down
sleep 0.3
screenshot selector_recent 0
press_keys Return
wait_for_output 'second text' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
wait_for "wintool is-foreground Notepad | grep -q 1" || e2e_fail "notepad is not in front again"
wait_for_output 'third text' clipboard_get || e2e_fail "the user's clipboard holds '$E2E_LAST_OUTPUT' afterwards"
sleep 1
assert_equals 3 "$(clip_count)" "the paste stored no clip of its own"

e2e_log "the selector opens on the page it was left on; Ctrl+Tab goes back to the tree"
focus_window Notepad
press_keys ctrl+a BackSpace
open_clip_selector
press_keys ctrl+Tab
sleep 0.3
# The tree's last node is the category: OK is not possible, Enter leaves the selector open.
press_keys End Return
sleep 1
clip_selector_shown || e2e_fail "Enter on a category closed the selector"
press_keys Escape
wait_for selector_gone || e2e_fail "Esc did not close the selector"
assert_equals '' "$(notepad_text)" "notepad after a cancelled choice"

e2e_log "switching away cancels; Delete moves the newest clip into the trash can"
open_clip_selector
wintool foreground TFormMain >/dev/null 2>&1
wait_for selector_gone || e2e_fail "losing the activation did not close the selector"
open_clip_selector
press_keys ctrl+Tab
sleep 0.3
rect_before=$(wintool window-rect "$selector" | tr -d '\r')
# The index is written with every fourth capture only: the newest clip's file is the last made.
newest=$(cd "$store" && ls -t -- *.clipdata | head -1)
[[ -n $newest ]] || e2e_fail "no clip files in $store"
press_keys Delete
sleep 0.5
press_keys Escape
wait_for selector_gone || e2e_fail "Esc did not close the selector"
[[ -f $store/$newest ]] || e2e_fail "the deleted clip's file went before the trash was emptied"
finish_quillora "$run"
[[ ! -f $store/$newest ]] || e2e_fail "the deleted clip's file $newest is still there after the trash was emptied"
assert_equals 2 "$(clip_count)" "clip files after the trash was emptied"
nvtree clips "$store_win" | tr -d '\r' | grep -qF '"Text: second text"' || e2e_fail "the other clips are gone: $(nvtree clips "$store_win")"

e2e_log "the layout is kept in the preferences: after a restart the selector opens on the recent page, where it was"
keeper=$(selector_keeper)
grep -q 'ActivePageIndex = "1"' <<<"$keeper" || e2e_fail "the preferences keep no recent page: $keeper"
grep -qE '^ *Width = "[1-9][0-9]*"' <<<"$keeper" || e2e_fail "the preferences keep no selector size: $keeper"
grep -q 'ColumnWidth = "_obj' <<<"$keeper" || e2e_fail "the preferences keep no column widths: $keeper"
start_quillora
run=$E2E_STARTED_PID
open_clip_selector
read -r focused _ < <(wintool focus | tr -d '\r')
assert_equals SysListView32 "$focused" "the control with the focus after the restart"
assert_equals "$rect_before" "$(wintool window-rect "$selector" | tr -d '\r')" "the selector's place after the restart"
screenshot selector_restarted 0
press_keys Escape
wait_for selector_gone || e2e_fail "Esc did not close the selector"
finish_quillora "$run"
