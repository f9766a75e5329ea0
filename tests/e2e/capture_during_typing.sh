#!/bin/bash
# A large copy never holds the keyboard path: a 10 MB picture copied in X (capture delay 0)
# while the user types a command and the trigger in notepad. The expansion is whole (no key
# lost or doubled while the picture is read and stored), and so is the clip. Whether the clip
# file was written before the expansion ended is a race between two threads of the program
# (the capture worker is quick once the read is done) and is only logged.
#
#   tests/e2e/capture_during_typing.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
store=$(clip_store_dir)
store_win=$(clip_store_win)
seed() { qdbtool add-text "$database_win" "$@" >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool failed: $(cat "$E2E_DIR/qdbtool.log")"; }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
clip_files() { find "$store" -maxdepth 1 -name '*.clipdata' -printf '%f\n' 2>/dev/null | sort; }
# noise_bmp FILE WIDTH HEIGHT: a 32-bit picture of random pixels (its clip file doesn't compress).
noise_bmp() {
  local header='BM' value pixels=$(($2 * $3 * 4))
  for value in $((54 + pixels)) 0 54 40 "$2" "$3" $((1 + (32 << 16))) 0 "$pixels" 2835 2835 0 0; do
    header+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((value & 255)) $((value >> 8 & 255)) $((value >> 16 & 255)) $((value >> 24 & 255)))
  done
  {
    # shellcheck disable=SC2059
    printf "$header"
    head -c "$pixels" /dev/urandom
  } >"$1"
}

reset_quillora_data
mkdir -p "$data"
printf '<?xml version="1.0" standalone="yes"?>\r\n<xnv>\r\n    <root ClipboardCaptureDelay="0"/>\r\n    <meta version="256"/>\r\n</xnv>\r\n' \
  >"$data/Quillora.prefer"
seed sig 'Best regards, Ann'
qdbtool add-multiclip "$database_win" "$store_win" --category 'Pictures:types=image' \
  >>"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"
# 1280 x 2048 at 32 bits: 10 MB of pixels.
noise_bmp "$E2E_DIR/picture.bmp" 1280 2048

start_quillora
run=$E2E_STARTED_PID
start_notepad
focus_window Notepad
type_text 'Dear Bob, '

e2e_log "a 10 MB picture copied while a command is typed and triggered"
xclip -selection clipboard -t image/bmp -i -quiet "$E2E_DIR/picture.bmp" >>"$E2E_DIR/xclip.log" 2>&1 &
e2e_track "$!" xclip
type_text 'sig'
press_keys F12
expanded_with_files=
deadline=$((SECONDS + E2E_TIMEOUT))
while ((SECONDS < deadline)); do
  if [[ $(notepad_text) == 'Dear Bob, Best regards, Ann' ]]; then
    expanded_with_files=$(clip_files | wc -l)
    break
  fi
  sleep 0.02
done
[[ -n $expanded_with_files ]] || e2e_fail "notepad holds '$(notepad_text)'"
wait_for "[[ \$(clip_files | wc -l) -eq 1 ]]" || e2e_fail "the picture was not stored: $(clip_files)"
e2e_log "clip files when the expansion was done: $expanded_with_files"

e2e_log "the clip holds the whole picture"
file=$(clip_files)
nvtree dump "$store_win\\$file" | tr -d '\r' >"$E2E_DIR/clip_dump.txt"
# The device-independent bitmap is the picture without its 14-byte file header.
dib_bytes=$(($(stat -c %s "$E2E_DIR/picture.bmp") - 14))
grep -q "$dib_bytes bytes" "$E2E_DIR/clip_dump.txt" ||
  e2e_fail "no format of $dib_bytes bytes in the clip: $(head -20 "$E2E_DIR/clip_dump.txt")"
exit_quillora || e2e_fail "could not ask the program to exit"
wait_for "! kill -0 $run 2>/dev/null || grep -q '^State:.*Z' /proc/$run/status" || e2e_fail "the program did not end"
