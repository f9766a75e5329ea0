#!/bin/bash
# The clip preview and the clip explorer as a user meets them: a category that takes only
# HTML gets the HTML copy and the root the text; the selector's preview shows a picture
# clip's picture (by its pixels), a text clip's text and an HTML clip's text at once (its
# script never runs); from the selector the explorer opens, where a clip is copied into the
# HTML category and the original deleted: after the trash is emptied the copy still pastes
# its content.
#
#   tests/e2e/clip_explorer.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
store="$data/Clips"
store_win="${database_win%\\*}\\Clips"
selector='Quillora - Clips'
explorer='Quillora - Clip Explorer'
nvtree() { "$WINELOADER" "$QUILLORA_BUILD_DIR/src/tools/nvtree/nvtree.exe" "$@"; }
copy() {
  printf '%s' "$2" | xclip -selection clipboard -t "$1" -i -quiet >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}
copy_picture() {
  xclip -selection clipboard -t image/bmp -i -quiet "$1" >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}
clip_files() { find "$store" -maxdepth 1 -name '*.clipdata' -printf '%f\n' 2>/dev/null | sort; }
clip_count() { clip_files | wc -l; }
wait_clips() {
  wait_for "[[ \$(clip_count) -eq $1 ]]" || e2e_fail "$2: $(clip_count) clip files instead of $1"
  sleep 1
}
listing() {
  nvtree clips "$store_win" | tr -d '\r' |
    sed -E 's/^( *)[0-9-]+ [0-9:]+ UTC  ([A-Za-z ]+)  [0-9]+ bytes  [^ ]+  /\1\2  /'
}
notepad_text() { window_text Notepad Edit | sed -z 's/\r\n/\\n/g; s/\n$//'; }
preview_text() { wintool text "$1" RichEdit20W | tr -d '\r' | tr '\n' '|'; }
selector_shown() { wintool is-foreground "$selector" 2>/dev/null | grep -q 1; }
open_selector() {
  focus_window Notepad
  type_text 'clips'
  press_keys F12
  wait_for selector_shown || e2e_fail "the clip selector did not come up"
  sleep 0.5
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
finish() {
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $1 2>/dev/null || grep -q '^State:.*Z' /proc/$1/status" || e2e_fail "the program did not end"
}

reset_quillora_data
mkdir -p "$data"
qdbtool add-multiclip "$database_win" "$store_win" --command clips --category 'Web:types=html' \
  >"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"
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
open_selector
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
# The HTML category is the last node; its clip is inside it.
press_keys End Right Down
wait_for -t 5 "preview_text '$selector' | grep -q 'Bold words'" || e2e_fail "the HTML clip's preview shows '$(preview_text "$selector")'"
[[ $(preview_text "$selector") != *document.title* ]] || e2e_fail "the preview shows the HTML's script"
import -window root "$E2E_DIR/preview_html.png"

e2e_log "the explorer: a clip copied into the HTML category, the original deleted"
press_keys alt+e
wait_for "wintool is-foreground '$explorer' | grep -q 1" || e2e_fail "the clip explorer did not open"
sleep 0.5
import -window root "$E2E_DIR/explorer.png"
# The tree has the focus on "Categories"; its content is in the list: picture, text, Web.
press_keys Tab Home Down
sleep 0.3
press_keys ctrl+c
press_keys shift+Tab Down
sleep 0.3
press_keys ctrl+v
sleep 0.5
press_keys Up Tab Home Down
sleep 0.3
press_keys Delete
sleep 0.5
import -window root "$E2E_DIR/explorer_after.png"
press_keys Escape
wait_for "gone '$explorer'" || e2e_fail "Esc did not close the explorer"
finish "$run"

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
open_selector
press_keys End Right Down Down Return
wait_for_output 'plain words' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
finish "$E2E_STARTED_PID"
