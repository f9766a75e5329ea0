#!/bin/bash
# The multiple clipboard as a user meets it: copies made in other programs become clips on
# disk, sorted into the categories whose rules take them, with their caption and formats; a
# burst of copies gives one clip; duplicates, purging by count, disk usage and age; the same
# clips after a restart; a copy marked private leaves nothing behind, even when it replaces an
# ordinary copy while the capture reads that; a format profile file that can't be read is
# left as it is.
#
#   tests/e2e/multiclip.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
store=$(clip_store_dir)
store_win=$(clip_store_win)
clip_source="$QUILLORA_BUILD_DIR/tests/support/clip_source.exe"
# The owner path the program sees for clip_source: Wine maps / to drive Z:.
clip_source_win="Z:${clip_source//\//\\}"

# source_copy ARGS...: clip_source copies (a known owner) and stays the owner for a while.
source_copy() {
  "$WINELOADER" "$clip_source" "$@" --stay-ms 4000 >>"$E2E_DIR/clip_source.log" 2>&1 &
  e2e_track "$!" clip_source.exe
}
# added_file BEFORE: the clip file that is there now but was not in the list BEFORE.
added_file() { comm -13 <(echo "$1") <(clip_files); }
# Every clip the index lists has its file, and the folder holds no other clip file.
check_files_match_index() {
  local listed
  listed=$(nvtree clips "$store_win" | tr -d '\r' | grep -oE '[A-Za-z]+_[0-9_]+\.clipdata' | sort)
  assert_equals "$listed" "$(clip_files)" "$1: the clip files against the index"
}
# file_of CAPTION: the data file of the clip with that caption (the first listed).
file_of() {
  nvtree clips "$store_win" | tr -d '\r' | grep -F "\"$1\"" | head -1 | grep -oE '[A-Za-z]+_[0-9_]+\.clipdata'
}
# The bytes of every clip file and of the index (uncompressed first) as " xx" hex, one after
# the other; a text's bytes in the same form end with a blank, so they match whole bytes only.
all_store_hex() {
  local file
  for file in $(clip_files) clipindex.dat; do
    rm -f "$E2E_DIR/plain.bin"
    # The file appears whole or not at all; Wine's loader has been seen to fail at the exit of
    # a program that did its work, so the file is what tells.
    nvtree convert --to binary "$store_win\\$file" "Z:${E2E_DIR//\//\\}\\plain.bin" >>"$E2E_DIR/nvtree.log" 2>&1
    [[ -s $E2E_DIR/plain.bin ]] || e2e_fail "nvtree could not convert $file: $(tail -3 "$E2E_DIR/nvtree.log")"
    od -An -tx1 -v "$E2E_DIR/plain.bin" | tr -s ' \n' ' '
  done
}
plain_hex() { printf '%s' "$1" | od -An -tx1 -v | tr -s ' \n' ' '; }
plain_hex_utf16() { printf '%s' "$1" | iconv -t UTF-16LE | od -An -tx1 -v | tr -s ' \n' ' '; }
# A stored format shows in the dump as the hex of its first bytes.
hex_of() { printf '%s' "$1" | od -An -tx1 | tr -s ' \n' ' ' | tr a-f A-F | sed 's/^ //; s/ $//'; }
hex_of_utf16() { printf '%s' "$1" | iconv -t UTF-16LE | od -An -tx1 | tr -s ' \n' ' ' | tr a-f A-F | sed 's/^ //; s/ $//'; }
dump_clip() { nvtree dump "$store_win\\$1" | tr -d '\r'; }
assert_dump_has() {  # FILE PATTERN WHAT
  dump_clip "$1" | grep -qF -- "$2" || e2e_fail "$3: the clip file $1 lacks '$2': $(dump_clip "$1")"
}
# noise_bmp FILE: a 48x32 picture of random pixels (its clip files don't compress).
noise_bmp() {
  local header='BM' value
  # File size, reserved, pixel offset, header size, width, height, planes and bits, no
  # compression, pixel bytes, resolution, colours.
  for value in 4662 0 54 40 48 32 $((1 + (24 << 16))) 0 4608 2835 2835 0 0; do
    header+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $((value >> 8 & 255)) $((value >> 16 & 255)) $((value >> 24 & 255)))
  done
  {
    # shellcheck disable=SC2059
    printf "$header"
    head -c 4608 /dev/urandom
  } >"$1"
}

# Categories are asked last added first; what none takes goes to the top one.
clip_store_setup \
  --category 'Notes:types=text,count=3' \
  --category 'Web:types=html,duplicates' \
  --category 'Pictures:types=image,disk=6' \
  --category "Source:include=$clip_source_win,types=text+html+others" \
  --category 'Dated:types=rtf,age=0'
# Format profiles the program can't read: kept as they are, whatever the captures learn.
profiles_file="$data/AppClipsProfiles.dat"
printf 'BNV\003 not a tree' >"$profiles_file"
cp "$profiles_file" "$E2E_DIR/profiles.orig"

e2e_log "copies of text, HTML and files from an X program"
start_quillora
run=$E2E_STARTED_PID
copy text/plain 'alpha note'
wait_clips 1 "a text copy"
alpha_file=$(clip_files)
# Three copies 60 ms apart are one change: only the last is kept.
copy text/plain 'burst one'
sleep 0.06
copy text/plain 'burst two'
sleep 0.06
copy text/plain 'burst three'
wait_clips 2 "a burst of copies"
# Notes takes no duplicates: the same text again stores nothing.
copy text/plain 'alpha note'
sleep 1.5
copy text/plain 'gamma'
wait_clips 3 "a duplicate note, then a new one"
# Notes keeps three: the oldest goes with its file.
copy text/plain 'delta'
wait_for "[[ ! -e '$store/$alpha_file' ]]" || e2e_fail "the oldest note's file $alpha_file stayed"
wait_clips 3 "a fourth note"
# Web takes duplicates.
page='<html><head><title>Quarterly report</title></head><body><b>bold</b></body></html>'
copy text/html "$page"
wait_clips 4 "an HTML copy"
copy text/html "$page"
wait_clips 5 "the same HTML copy again"
mkdir -p "$E2E_DIR/docs"
echo 'minutes' >"$E2E_DIR/docs/minutes.txt"
copy text/uri-list "file://$E2E_DIR/docs/minutes.txt"
wait_clips 6 "a file list copy"
finish_quillora "$run"
cmp -s "$profiles_file" "$E2E_DIR/profiles.orig" || e2e_fail "the unreadable format profile file was written over"

files_win="Z:${E2E_DIR//\//\\}\\docs\\minutes.txt"
expected=$(
  cat <<EOF
store $store_win\\
  Files  "File: $files_win"  from explorer.exe
  category "Notes"
    Text  "Text: delta"  from explorer.exe
    Text  "Text: gamma"  from explorer.exe
    Text  "Text: burst three"  from explorer.exe
  category "Web"
    HTML  "HTML: Quarterly report"  from explorer.exe
    HTML  "HTML: Quarterly report"  from explorer.exe
  category "Pictures"
  category "Source"
  category "Dated"
EOF
)
first_listing=$(listing)
assert_equals "$expected" "$(head -n -1 <<<"$first_listing")" "the clips after the first run"
check_files_match_index "after the first run"
assert_dump_has "$(file_of 'Text: burst three')" "$(hex_of_utf16 'burst three')" "the burst's text"
assert_dump_has "$(file_of 'HTML: Quarterly report')" "$(hex_of 'Version:')" "the HTML format"
assert_dump_has "$(file_of "File: $files_win")" "$(hex_of_utf16 'Z:')" "the file list"

e2e_log "after a restart the clips are there and new ones join them"
start_quillora
run=$E2E_STARTED_PID
copy text/html '<html><head><title>After the restart</title></head></html>'
wait_clips 7 "an HTML copy after the restart"

e2e_log "a copy by a program that ended at once"
# Dated drops clips older than a minute whenever it captures. clip_source ends right after
# copying: the owner is gone by the capture, and the program in front stands for it.
before=$(clip_files)
"$WINELOADER" "$clip_source" --rtf '{\rtf1 first dated}' --text 'first dated' >>"$E2E_DIR/clip_source.log" 2>&1 ||
  e2e_fail "clip_source failed: $(tail -3 "$E2E_DIR/clip_source.log")"
# shellcheck disable=SC2034  # read by the wait below
dated_since=$SECONDS
wait_clips 8 "a rich text copy"
first_dated_file=$(added_file "$before")

e2e_log "pictures beyond the disk limit push the oldest out"
noise_bmp "$E2E_DIR/first.bmp"
noise_bmp "$E2E_DIR/second.bmp"
before=$(clip_files)
copy_picture "$E2E_DIR/first.bmp"
wait_clips 9 "an image copy"
first_picture_file=$(added_file "$before")
copy_picture "$E2E_DIR/second.bmp"
wait_for "[[ ! -e '$store/$first_picture_file' ]]" || e2e_fail "the first picture's file $first_picture_file stayed"
wait_clips 9 "a second image copy"

e2e_log "a known program's copy with many formats, and a private one"
source_copy --text 'from the source' --html '<i>x</i>' --format 'Quillora Test=abc' --format 'Quillora Extra=xyz'
wait_clips 10 "the copy with many formats"
source_copy --text 'secret' --private
sleep 1.5
source_copy --text 'after the secret'
wait_clips 11 "a private copy, then a plain one"

e2e_log "marked copies replacing ordinary ones while the capture reads them"
# Each round's ordinary copy gives way to a marked one the moment the capture asks for its
# data; the capture must store the ordinary copy whole and nothing of the marked one.
"$WINELOADER" "$clip_source" --race 5 --text 'race copy' --then-private 'hush secret' >"$E2E_DIR/race.log" 2>&1 ||
  e2e_fail "clip_source --race failed: $(tail -3 "$E2E_DIR/race.log")"
read_rounds=$(tr -d '\r' <"$E2E_DIR/race.log" | sed -n 's/^round \([0-9]*\): read$/\1/p' | tr '\n' ' ')
[[ -n ${read_rounds// /} ]] || e2e_fail "the capture read no round's copy: $(cat "$E2E_DIR/race.log")"
race_clips=$(wc -w <<<"$read_rounds")
wait_clips $((11 + race_clips)) "the ordinary copies of the rounds read ($read_rounds)"

e2e_log "a clip older than its category allows goes at the next capture there"
wait_for -t 90 "((SECONDS - dated_since >= 63))"
"$WINELOADER" "$clip_source" --rtf '{\rtf1 second dated}' --text 'second dated' >>"$E2E_DIR/clip_source.log" 2>&1 ||
  e2e_fail "clip_source failed: $(tail -3 "$E2E_DIR/clip_source.log")"
wait_for "[[ ! -e '$store/$first_dated_file' ]]" || e2e_fail "the expired clip's file $first_dated_file stayed"
wait_clips $((11 + race_clips)) "a second rich text copy"
finish_quillora "$run"
cmp -s "$profiles_file" "$E2E_DIR/profiles.orig" || e2e_fail "the unreadable format profile file was written over"

e2e_log "what the second run left on disk"
race_lines=""
for round in $read_rounds; do
  race_lines="    Text  \"Text: race copy $round\"  from clip_source.exe
$race_lines"
done
expected=$(
  cat <<EOF
store $store_win\\
  Files  "File: $files_win"  from explorer.exe
  category "Notes"
    Text  "Text: delta"  from explorer.exe
    Text  "Text: gamma"  from explorer.exe
    Text  "Text: burst three"  from explorer.exe
  category "Web"
    HTML  "HTML: After the restart"  from explorer.exe
    HTML  "HTML: Quarterly report"  from explorer.exe
    HTML  "HTML: Quarterly report"  from explorer.exe
  category "Pictures"
    Image  "Image"  from explorer.exe
  category "Source"
${race_lines}    Text  "Text: after the secret"  from clip_source.exe
    HTML  "HTML: from the source"  from clip_source.exe
  category "Dated"
    Rich Text Format  "RTF: second dated"  from quillora.exe
$((11 + race_clips)) clips in 6 categories
EOF
)
assert_equals "$expected" "$(listing | sed -E 's/(categories),.*/\1/')" "the clips after the second run"
check_files_match_index "after the second run"
source_file=$(file_of 'HTML: from the source')
assert_dump_has "$source_file" "$(hex_of_utf16 'from the source')" "the known program's text"
assert_dump_has "$source_file" 'FmtName = "Quillora Test"' "a registered format"
assert_dump_has "$source_file" 'FmtName = "Quillora Extra"' "another registered format"
# The bitmap's header: 40 bytes long, 48 by 32 pixels.
assert_dump_has "$(file_of 'Image')" '28 00 00 00 30 00 00 00 20 00 00 00' "the picture"
assert_dump_has "$(file_of 'RTF: second dated')" "$(hex_of '{\rtf1 second dated}')" "the rich text"

e2e_log "nothing of the marked copies on disk"
store_hex=$(all_store_hex)
[[ $store_hex == *"$(plain_hex 'race copy')"* ]] || e2e_fail "the race's ordinary copies are not in the store"
for secret in "$(plain_hex 'hush')" "$(plain_hex_utf16 'hush')"; do
  [[ $store_hex != *"$secret"* ]] || e2e_fail "a marked copy's content was written to the store: $(listing)"
done
