#!/bin/bash
# The clip preview and the clip explorer as a user meets them: a category that takes only
# HTML gets the HTML copy and the root the text; the selector's preview shows a picture
# clip's picture (by its pixels), a text clip's text and an HTML clip's text at once (its
# script never runs); from the selector the explorer opens, where a clip is copied into the
# HTML category and the original deleted, and a forged block of dragged clips pasted from
# another program gives its error and changes nothing: after the trash is emptied the copy
# still pastes its content.
#
#   tests/e2e/clip_explorer.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

store=$(clip_store_dir)
store_win=$(clip_store_win)
selector=$E2E_CLIP_SELECTOR
explorer='Quillora - Clip Explorer'
preview_text() { wintool text "$1" RichEdit20W | tr -d '\r' | tr '\n' '|'; }
focused_class() { wintool focus | awk '{ print $1 }' | tr -d '\r'; }
# focus_on CLASS: Tab until the control of that class has the focus, each move waited for.
focus_on() {
  local tries before
  for ((tries = 0; tries < 4; tries++)); do
    before=$(focused_class)
    [[ $before == "$1" ]] && return 0
    press_keys Tab
    wait_for -t 3 "[[ \$(focused_class) != '$before' ]]" || true
  done
  [[ $(focused_class) == "$1" ]] || e2e_fail "the focus did not reach the $1 (it is on $(focused_class))"
}
# press_then KEYS CONDITION WHAT: presses the keys and waits for their effect.
press_then() {
  press_keys "$1"
  wait_for "$2" || e2e_fail "$3 did not happen after $1"
}
gone() { ! wintool windows 2>/dev/null | grep -F "$1" | grep -q visible; }
# red_bmp FILE: a 400x300 picture, all red.
red_bmp() {
  local header='BM' value
  for value in $((54 + 360000)) 0 54 40 400 300 $((1 + (24 << 16))) 0 360000 2835 2835 0 0; do
    header+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $((value >> 8 & 255)) $((value >> 16 & 255)) $((value >> 24 & 255)))
  done
  {
    # shellcheck disable=SC2059
    printf "$header"
    for ((i = 0; i < 120000; i++)); do printf '\x00\x00\xff'; done
  } >"$1"
}

clip_store_setup --command clips --category 'Web:types=html'
red_bmp "$E2E_DIR/red.bmp"

start_quillora
run=$E2E_STARTED_PID
start_notepad
copy text/plain 'plain words'
wait_clips 1 "a text copy"
copy text/html '<html><head><title>Report</title></head><body><p>Bold <b>words</b></p><script>document.title="ran"</script></body></html>'
wait_clips 2 "an HTML copy"
copy_picture "$E2E_DIR/red.bmp"
wait_clips 3 "a picture copy"

e2e_log "the preview shows the picture, the text and the HTML's text"
open_clip_selector
sleep 1
import -window root "$E2E_DIR/preview_picture.png"
read -r left top right bottom < <(wintool window-rect "$selector" | tr -d '\r')
# The preview fills the lower half above the buttons; the picture is centred in it.
x=$(((left + right) / 2))
y=$((bottom - 40 - (bottom - top - 60) * 45 / 200))
pixel=$(convert "$E2E_DIR/preview_picture.png" -crop "1x1+$x+$y" -depth 8 txt:- | grep -oE '#[0-9A-F]{6}' | head -1)
assert_equals '#FF0000' "$pixel" "the preview's pixel at $x,$y"
press_keys Down
wait_for_output 'plain words' preview_text "$selector" || e2e_fail "the text clip's preview shows '$E2E_LAST_OUTPUT'"
# The HTML category is the last node; its clip is inside it. Each key's effect is waited for:
# the category's description, then the clip's text.
press_keys End
wait_for "preview_text '$selector' | grep -q '^Category'" || e2e_fail "End did not select the HTML category: '$(preview_text "$selector")'"
press_keys Right Down
wait_for -t 5 "preview_text '$selector' | grep -q 'Bold words'" || e2e_fail "the HTML clip's preview shows '$(preview_text "$selector")'"
[[ $(preview_text "$selector") != *document.title* ]] || e2e_fail "the preview shows the HTML's script"
import -window root "$E2E_DIR/preview_html.png"

e2e_log "the explorer: a clip copied into the HTML category, the original deleted"
press_keys alt+e
wait_for "wintool is-foreground '$explorer' | grep -q 1" || e2e_fail "the clip explorer did not open"
wait_for "[[ \$(focused_class) == SysTreeView32 ]]" || e2e_fail "the explorer's tree has no focus"
import -window root "$E2E_DIR/explorer.png"
# The tree has the focus on "Categories"; its content is in the list: picture, text, Web.
focus_on SysListView32
press_keys Home Down
wait_for "preview_text '$explorer' | grep -q 'plain words'" || e2e_fail "the text clip is not selected: '$(preview_text "$explorer")'"
press_then ctrl+c "windows_clipboard_formats | grep -q _EV_CLIPBOARD_" "the copy"
# Into the Web category: its clip shows in the list once the tree has moved there.
focus_on SysTreeView32
press_keys Down
focus_on SysListView32
press_keys Home
wait_for "preview_text '$explorer' | grep -q 'Bold words'" || e2e_fail "the Web category is not shown: '$(preview_text "$explorer")'"
press_then ctrl+v "press_keys End; preview_text '$explorer' | grep -q 'plain words'" "the paste into Web"
# Back to the top category, where the original is deleted.
focus_on SysTreeView32
press_keys Up
focus_on SysListView32
press_keys Home Down
wait_for "preview_text '$explorer' | grep -q 'plain words'" || e2e_fail "the original text clip is not selected: '$(preview_text "$explorer")'"
press_keys Delete
wait_for "! preview_text '$explorer' | grep -q 'plain words'" || e2e_fail "Delete left the text clip selected"
import -window root "$E2E_DIR/explorer_after.png"

e2e_log "a forged block of dragged clips pasted from another program: its error, and nothing changes"
# Marked private, so the capture leaves it alone; its count names far more clips than it holds.
"$WINELOADER" "$QUILLORA_BUILD_DIR/tests/support/clip_source.exe" --format '_EV_CLIPBOARD_=zzzz' --private \
  --stay-ms 15000 >>"$E2E_DIR/clip_source.log" 2>&1 &
e2e_track "$!" clip_source.exe
# The explorer's own copy above is on the clipboard in the same format: only the helper's word
# says that its block has replaced it.
wait_for "grep -q copied '$E2E_DIR/clip_source.log'" || e2e_fail "the forged block did not reach the clipboard"
[[ $(focused_class) == SysListView32 ]] || e2e_fail "the explorer's list lost the focus: $(focused_class)"
press_then ctrl+v "wintool is-foreground QuilloraChoiceBox | grep -q 1" "the forged block's error"
error=$(wintool children QuilloraChoiceBox | awk -F'\t' '$1 == "Static" && $2 != "" { print $2; exit }')
[[ $error == *"dragged clips' data names more clips than it holds"* ]] || e2e_fail "the forged block's error reads '$error'"
import -window root "$E2E_DIR/explorer_forged_block.png"
press_keys Return
wait_for "wintool is-foreground '$explorer' | grep -q 1" || e2e_fail "the explorer is not in front after the error"
press_keys Escape
wait_for "gone '$explorer'" || e2e_fail "Esc did not close the explorer"
finish_quillora "$run"

listing >"$E2E_DIR/listing2.txt"
expected='store '"$store_win"'\
  Image  "Image"  from explorer.exe
  category "Web"
    HTML  "HTML: Report"  from explorer.exe
    Text  "Text: plain words"  from explorer.exe'
assert_equals "$expected" "$(head -n -1 "$E2E_DIR/listing2.txt")" "the store after the copy and the deletion"
assert_equals 3 "$(clip_count)" "clip files after the trash was emptied"

e2e_log "the copy pastes its content"
start_quillora
focus_window Notepad
open_clip_selector
press_keys End Right Down Down Return
wait_for_output 'plain words' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
finish_quillora "$E2E_STARTED_PID"
