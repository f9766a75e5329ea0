#!/bin/bash
# Clipboard format profiles set in the preferences dialog decide what a capture keeps: a
# program's copy teaches its profile its formats; on the Clipboard formats page the user
# unticks one of them, switches to another program and presses OK; "AppClipsProfiles.dat"
# then holds that format switched off, and the program's next copy is captured without it
# while its other formats are kept.
#
#   tests/e2e/clip_formats.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

data=$(quillora_data_dir)
database_win=$(quillora_database_win)
store=$(clip_store_dir)
store_win=$(clip_store_win)
clip_source="$QUILLORA_BUILD_DIR/tests/support/clip_source.exe"
source_copy() {
  "$WINELOADER" "$clip_source" "$@" --stay-ms 3000 >>"$E2E_DIR/clip_source.log" 2>&1 &
  e2e_track "$!" clip_source.exe
}
clip_files() { find "$store" -maxdepth 1 -name '*.clipdata' -printf '%f\n' | sort; }
wait_clips() {
  wait_for "[[ \$(clip_files | wc -l) -eq $1 ]]" || e2e_fail "$2: $(clip_files | wc -l) clip files instead of $1"
  sleep 1
}
# The registered format names a clip file holds, sorted.
clip_format_names() {
  nvtree dump "$store_win\\$1" | tr -d '\r' | sed -nE 's/.*FmtName = u?"(.*)"$/\1/p' | sort
}
# The formats switched off in clip_source.exe's profile, one a line.
formats_off() {
  nvtree dump "$data/AppClipsProfiles.dat" | tr -d '\r' | awk '
    /ProcessFileNameW = / { source = ($0 ~ /clip_source\.exe/) }
    /format = / { name = $0; sub(/.*format = u?"/, "", name); sub(/"$/, "", name) }
    /data = int32 / { if (source && $NF >= 0) print name }'
}
close_program() {
  local pid=$1
  exit_quillora || e2e_fail "could not ask the program to exit"
  wait_for "! kill -0 $pid 2>/dev/null || grep -q '^State:.*Z' /proc/$pid/status" || e2e_fail "the program still runs"
  wait "$pid"
}

reset_quillora_data
mkdir -p "$data"
qdbtool add-multiclip "$database_win" "$store_win" --category 'All:types=text+html+others' >"$E2E_DIR/qdbtool.log" 2>&1 ||
  e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"
start_quillora
quillora=$E2E_STARTED_PID

e2e_log "copies from two programs teach their profiles"
source_copy --text 'first copy' --format 'Quillora Test=abc' --format 'Quillora Extra=xyz'
wait_clips 1 "the first copy"
first=$(clip_files)
clip_format_names "$first" >"$E2E_DIR/first-formats.txt"
grep -qx 'Quillora Extra' "$E2E_DIR/first-formats.txt" || e2e_fail "the first copy lacks a format: $(cat "$E2E_DIR/first-formats.txt")"
printf 'from X' | xclip -selection clipboard -t text/plain -i -quiet >>"$E2E_DIR/xclip.log" 2>&1 &
e2e_track "$!" xclip
wait_clips 2 "the X copy"

e2e_log "the last format of clip_source.exe unticked, another program shown, OK"
wintool command TFormMain 100 || e2e_fail "could not post File > Preferences"
wintool wait-window Preferences $((E2E_TIMEOUT * 1000)) || e2e_fail "the preferences dialog did not open"
focus_window Preferences
press_keys alt+c Home Down Down Down Down
# The shown page's list box (not the categories), its rows joined by a literal \n.
programs() { wintool children Preferences | tr -d '\r' | awk -F'\t' '$1 == "ListBox" && $2 !~ /^General/ { printf "%s", $2 }'; }
wait_for_output 'clip_source.exe\nexplorer.exe' programs || e2e_fail "the programs read '$E2E_LAST_OUTPUT'"
press_keys alt+p Home alt+f End space
sleep 0.5
import -window root "$E2E_DIR/formats-page.png" 2>/dev/null || true
press_keys alt+p End
sleep 0.5
press_keys alt+c Return
wait_for '! wintool wait-window Preferences 200' || e2e_fail "OK did not close the dialog"
close_program "$quillora"
off=$(formats_off)
[[ -n $off && $off != *$'\n'* ]] || e2e_fail "one format should be off, the file has '$off'"
e2e_log "switched off: $off"

e2e_log "the next copy from clip_source.exe is captured without it"
start_quillora
quillora=$E2E_STARTED_PID
source_copy --text 'second copy' --format 'Quillora Test=abc' --format 'Quillora Extra=xyz'
wait_clips 3 "the second copy"
# The store's index is on disk for certain once the program has ended.
close_program "$quillora"
nvtree clips "$store_win" | tr -d '\r' >"$E2E_DIR/clips.txt"
second=$(grep -F '"Text: second copy"' "$E2E_DIR/clips.txt" | grep -oE '[A-Za-z]+_[0-9_]+\.clipdata' | head -1)
[[ -n $second ]] || e2e_fail "no clip of the second copy: $(cat "$E2E_DIR/clips.txt")"
nvtree dump "$store_win\\$second" | tr -d '\r' >"$E2E_DIR/second.txt"
grep -qF "FmtName = \"$off\"" "$E2E_DIR/second.txt" && e2e_fail "the second copy kept '$off'"
grep -qF "FmtName = u\"$off\"" "$E2E_DIR/second.txt" && e2e_fail "the second copy kept '$off'"
clip_format_names "$second" >"$E2E_DIR/second-formats.txt"
assert_equals "$(grep -vxF "$off" "$E2E_DIR/first-formats.txt")" "$(cat "$E2E_DIR/second-formats.txt")" \
  "the registered formats of the second copy"
