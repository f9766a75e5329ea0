#!/bin/bash
# Large copies made in quick succession: three texts of 1 MiB copied 60 ms apart.
#  - Copied by a Windows program with a capture delay of 0: the copies that come while the
#    program reads the first are announced once the clipboard is free, and the newest copy
#    ends up stored.
#  - Copied in X with the default delay: the burst is one change, and only its third copy is
#    stored.
#  - Copied in X with a capture delay of 0: Wine's bridge drops an X copy that comes while a
#    Windows program has the clipboard open for a read, and leaves no trace of it on the
#    Windows side (sequence number, owner and formats stay), so what the program can keep is
#    what Windows holds: its newest clip is the Windows clipboard's text once the burst is over.
#
#   tests/e2e/capture_burst.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
store=$(clip_store_dir)
store_win=$(clip_store_win)
prefer() {
  local attributes=
  for pair in "$@"; do attributes+=" ${pair%%=*}=\"${pair#*=}\""; done
  mkdir -p "$data"
  printf '<?xml version="1.0" standalone="yes"?>\r\n<xnv>\r\n    <root%s/>\r\n    <meta version="256"/>\r\n</xnv>\r\n' \
    "$attributes" >"$data/Quillora.prefer"
}
clip_files() { find "$store" -maxdepth 1 -name '*.clipdata' -printf '%f\n' 2>/dev/null | sort; }
clip_count() { clip_files | wc -l; }
# The stored clips as nvtree dumps them (texts in quotes).
stored_heads() {
  local file
  for file in $(clip_files); do nvtree dump "$store_win\\$file" | tr -d '\r'; done
}
# big_text FILE HEAD: 1 MiB of text beginning with the line HEAD.
big_text() {
  {
    printf '%s\n' "$2"
    head -c $((1048576 - ${#2} - 1)) /dev/zero | tr '\0' 'q'
  } >"$1"
}
copy_file() {
  xclip -selection clipboard -t text/plain -i -quiet "$1" >>"$E2E_DIR/xclip.log" 2>&1 &
  e2e_track "$!" xclip
}
# burst NAME: three copies 60 ms apart, each text headed "NAME copy N".
burst() {
  local n
  for n in 1 2 3; do big_text "$E2E_DIR/$1-$n.txt" "$1 copy $n"; done
  for n in 1 2 3; do
    copy_file "$E2E_DIR/$1-$n.txt"
    [[ $n == 3 ]] || sleep 0.06
  done
}
# The dump shows a text format's first bytes in hex: a head as it shows them in Unicode.
hex_head() { printf '%s' "$1" | iconv -t UTF-16LE | od -An -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr a-f A-F; }
has_head() { stored_heads | grep -F -- "hex $(hex_head "$1")" >/dev/null; }
finish() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null || grep -q '^State:.*Z' /proc/$pid/status" || e2e_fail "the program did not end"
  wait "$pid"
}

reset_quillora_data
mkdir -p "$data"
qdbtool add-multiclip "$database_win" "$store_win" --category 'All:types=text,duplicates,count=100' \
  >"$E2E_DIR/qdbtool.log" 2>&1 || e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"

clip_source="$QUILLORA_BUILD_DIR/tests/support/clip_source.exe"
# windows_burst NAME: three copies 60 ms apart made by a Windows program.
windows_burst() {
  "$WINELOADER" "$clip_source" --text-size 1048576 --burst "$1" 3 60 --stay-ms 3000 >>"$E2E_DIR/clip_source.log" 2>&1 &
  e2e_track "$!" clip_source.exe
}
# newest_has_head HEAD: the newest clip's text begins with HEAD.
newest_has_head() {
  local file
  file=$(find "$store" -maxdepth 1 -name '*.clipdata' -printf '%T@ %f\n' 2>/dev/null | sort -n | tail -1 | cut -d' ' -f2)
  [[ -n $file ]] && nvtree dump "$store_win\\$file" | tr -d '\r' | grep -F -- "hex $(hex_head "$1")" >/dev/null
}
windows_head() { wintool clipboard-get | head -1 | tr -d '\r'; }

e2e_log "capture delay 0, copies of a Windows program: the third copy of each burst is stored"
prefer ClipboardCaptureDelay=0
start_quillora
run=$E2E_STARTED_PID
for b in w1 w2 w3; do
  windows_burst "$b"
  wait_for -t 15 "has_head '$b copy 3'" ||
    e2e_fail "burst $b: the third copy was not stored; $(clip_count) clip files"
done

e2e_log "capture delay 0, copies in X: the newest clip is what the Windows clipboard holds"
for b in x1 x2; do
  burst "$b"
  wait_for -t 15 "[[ \$(windows_head) == '$b copy '* ]]" || e2e_fail "burst $b: the Windows clipboard holds '$(windows_head)'"
  # Wine may have kept the first or a later copy: whichever it kept is stored last.
  sleep 1
  kept=$(windows_head)
  e2e_log "burst $b: Windows holds '$kept' (X holds '$b copy 3')"
  wait_for -t 15 "newest_has_head '$kept'" || e2e_fail "burst $b: Windows holds '$kept', the newest clip is another"
done
finish "$run"

e2e_log "default delay, copies in X: a burst is one change, and only its third copy is stored"
rm -rf "$store"
prefer
start_quillora
run=$E2E_STARTED_PID
burst d1
wait_for -t 15 "has_head 'd1 copy 3'" || e2e_fail "default delay: the third copy was not stored"
# Well past the delay: nothing else comes.
sleep 2
assert_equals 1 "$(clip_count)" "default delay: clip files of one burst"
finish "$run"
