#!/bin/bash
# What a Windows user downloads, used as a user would, in a fresh Wine prefix of its own:
# the x86-64 setup program installs silently (files, Start menu entry, uninstall entry, the
# "start with Windows" value) and the installed program greets its user with sample actions;
# a second install over the running program ends it and leaves the user's data as it was; the
# silent uninstall removes the program and its entries and keeps the data; the portable zip
# runs from a folder with blanks and non-ASCII letters in its name on the same data. The
# 32-bit packages can't run here: their programs are checked to be 32-bit.
#
#   tests/e2e/installer.sh BUILD_DIR [PACKAGES_DIR]
#
# The packages come from scripts/package.sh (default folder: build/packages). The prefix is
# made anew in BUILD_DIR/installer-test each run; the logs stay in its e2e-runs/installer.
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"

main_build=$(cd "${1:?usage: installer.sh BUILD_DIR [PACKAGES_DIR]}" && pwd) || exit 1
repo=$(readlink -f "$E2E_HARNESS_DIR/../..")
packages=${2:-${QUILLORA_PACKAGES_DIR:-$repo/build/packages}}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$main_build/CMakeCache.txt")
export QUILLORA_WINTOOL=${QUILLORA_WINTOOL:-$main_build/tests/support/wintool.exe}
main_qdbtool=$main_build/src/tools/qdbtool/qdbtool.exe

# A fresh prefix with a session of its own (display, wineserver, desktop), stopped at the end.
fresh=$main_build/installer-test
if [[ -d $fresh ]]; then
  bash "$E2E_SCRIPTS_DIR/wine-session.sh" stop "$fresh" >/dev/null 2>&1
  rm -rf "$fresh"
fi
mkdir -p "$fresh"
e2e_begin "$fresh"

setup64=$packages/Quillora-$version-x64-setup.exe
setup32=$packages/Quillora-$version-x86-setup.exe
zip64=$packages/Quillora-$version-x64-portable.zip
zip32=$packages/Quillora-$version-x86-portable.zip
for package in "$setup64" "$setup32" "$zip64" "$zip32"; do
  [[ -f $package ]] || e2e_fail "no package $package: make them with scripts/package.sh"
done

user=$(id -un)
install_dir="$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Quillora"
install_dir_win="C:\\users\\$user\\AppData\\Local\\Programs\\Quillora"
start_menu_entry="$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillora.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillora'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
autorun_command="\"$install_dir_win\\quillora.exe\" -autorun"
data=$(quillora_data_dir)
database_win=$(quillora_database_win)
store="$data/Clips"
store_win="${database_win%\\*}\\Clips"

qdbtool() { "$WINELOADER" "$main_qdbtool" "$@"; }
# reg_value KEY NAME: the value's data as "reg query" shows it; fails when there is none.
reg_value() {
  local output
  output=$("$WINELOADER" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
  sed -n "s/^ *$2 \+REG_[A-Z_]\+ \+//p" <<<"$output" | grep .
}
# pe_machine FILE: the machine of a program file, 014c (32-bit x86) or 8664 (x86-64).
pe_machine() {
  local offset
  [[ $(head -c 2 "$1") == MZ ]] || return 1
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  [[ $(od -An -c -j"$offset" -N4 "$1" | tr -d ' ') == 'PE\0\0' ]] || return 1
  od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}
now_ms() { date +%s%3N; }
# The user's database and clips, byte for byte.
data_digest() { (cd "$data" && find . -type f \( -name 'user.qdb*' -o -path './Clips/*' \) -print0 | sort -z | xargs -0 md5sum); }
notepad_text() { window_text Notepad Edit | tr -d '\r'; }
ended() { ! kill -0 "$1" 2>/dev/null || grep -q '^State:.*Z' "/proc/$1/status"; }
# exit_program PID: asks the program to end as a setup program does; its exit status is 0.
exit_program() {
  wintool post TFormMain 1265 0 0 || e2e_fail "could not ask the program to exit"
  wait_for "ended $1" || e2e_fail "the program did not end"
  wait "$1"
  assert_equals 0 "$?" "the program's exit status"
}
times="$E2E_DIR/times.txt"

e2e_log "the packages hold programs of their architecture, with the version information"
# check_machine FOLDER MACHINE WHAT: every program file in FOLDER is for MACHINE.
check_machine() {
  local file count=0
  while IFS= read -r -d '' file; do
    assert_equals "$2" "$(pe_machine "$file")" "$3: the machine of ${file##*/}"
    count=$((count + 1))
  done < <(find "$1" -maxdepth 2 \( -name '*.exe' -o -name '*.dll' \) ! -path '*PLUGINSDIR*' -print0)
  ((count >= 2)) || e2e_fail "$3: only $count program files"
}
for arch in x86:014c x64:8664; do
  machine=${arch#*:}
  arch=${arch%:*}
  setup=$packages/Quillora-$version-$arch-setup.exe
  assert_equals "$machine" "$(pe_machine "$setup")" "the $arch setup program's own machine"
  rm -rf "$E2E_DIR/$arch-setup" "$E2E_DIR/$arch-zip"
  7z x -y -o"$E2E_DIR/$arch-setup" "$setup" >"$E2E_DIR/7z-$arch.log" 2>&1 || e2e_fail "7z could not look into $setup"
  for file in quillora.exe qvh.dll uninstall.exe; do
    [[ -f $E2E_DIR/$arch-setup/$file ]] || e2e_fail "the $arch setup program holds no $file"
  done
  check_machine "$E2E_DIR/$arch-setup" "$machine" "the $arch setup program"
  unzip -q "$packages/Quillora-$version-$arch-portable.zip" -d "$E2E_DIR/$arch-zip" || e2e_fail "unzip failed"
  check_machine "$E2E_DIR/$arch-zip" "$machine" "the $arch portable zip"
  cmp -s "$E2E_DIR/$arch-setup/quillora.exe" "$E2E_DIR/$arch-zip/Quillora/quillora.exe" ||
    e2e_fail "the $arch setup program and zip hold different programs"
  for file in "$setup" "$E2E_DIR/$arch-zip/Quillora/quillora.exe" "$E2E_DIR/$arch-zip/Quillora/qvh.dll"; do
    info=$(wintool file-version "$file" | tr -d '\r') || e2e_fail "no version information in $file"
    for expected in "FileVersion=$version.0" Text.CompanyName=Marnwick Text.ProductName=Quillora; do
      grep -qxF "$expected" <<<"$info" || e2e_fail "${file##*/} ($arch): no $expected in: $info"
    done
  done
done

e2e_log "a silent install for the current user, starting with Windows"
started=$(now_ms)
"$WINELOADER" "$setup64" /S /AutoRun </dev/null >"$E2E_DIR/setup-1.log" 2>&1
assert_equals 0 "$?" "the setup program's exit status"
echo "install: $(($(now_ms) - started)) ms" >>"$times"
for file in quillora.exe qvh.dll uninstall.exe; do
  [[ -f $install_dir/$file ]] || e2e_fail "no $file in $install_dir"
done
cmp -s "$install_dir/quillora.exe" "$E2E_DIR/x64-setup/quillora.exe" || e2e_fail "the installed program is not the packaged one"
[[ -f $start_menu_entry ]] || e2e_fail "no Start menu entry $start_menu_entry"
assert_equals "$version" "$(reg_value "$uninstall_key" DisplayVersion)" "the uninstall entry's version"
assert_equals Marnwick "$(reg_value "$uninstall_key" Publisher)" "the uninstall entry's publisher"
assert_equals Quillora "$(reg_value "$uninstall_key" DisplayName)" "the uninstall entry's name"
size=$(reg_value "$uninstall_key" EstimatedSize) || e2e_fail "the uninstall entry has no size"
((size > 1000)) || e2e_fail "the uninstall entry's size is $size KB"
reg_value "$uninstall_key" UninstallString | grep -qF "$install_dir_win\\uninstall.exe" ||
  e2e_fail "the uninstall entry's command: $(reg_value "$uninstall_key" UninstallString)"
assert_equals "$autorun_command" "$(reg_value "$run_key" Quillora)" "the Run value"
[[ ! -e $data ]] || e2e_fail "the setup program made the data folder"

e2e_log "the installed program's first start: sample actions, \"sig\" expands in notepad"
wine_start quillora "$install_dir/quillora.exe"
program=$E2E_STARTED_PID
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the installed program's window did not appear"
sleep 1
screenshot first-start 0
start_notepad
focus_window Notepad
type_text 'sig'
press_keys F12
wait_for_output $'Best regards,\nAnn Example' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
# The program's preference kept what the setup program's option set.
assert_equals "$autorun_command" "$(reg_value "$run_key" Quillora)" "the Run value after the first start"
exit_program "$program"
assert_equals "$autorun_command" "$(reg_value "$run_key" Quillora)" "the Run value after the program's exit"

e2e_log "an install over the running program"
qdbtool add-multiclip "$database_win" "$store_win" --category 'Notes:types=text' >"$E2E_DIR/qdbtool.log" 2>&1 ||
  e2e_fail "qdbtool add-multiclip failed: $(cat "$E2E_DIR/qdbtool.log")"
wine_start quillora "$install_dir/quillora.exe"
program=$E2E_STARTED_PID
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the program's window did not appear"
clipboard_set 'a note to keep'
wait_for "[[ -n \$(find '$store' -name '*.clipdata') ]]" || e2e_fail "no clip was captured"
sleep 1
# What the program writes at its own exit is its business: the setup program must add nothing.
exit_program "$program"
wine_start quillora "$install_dir/quillora.exe"
program=$E2E_STARTED_PID
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the program's window did not appear"
sleep 1
data_digest >"$E2E_DIR/data-before.md5"
grep -q clipdata "$E2E_DIR/data-before.md5" || e2e_fail "no clip file to compare: $(cat "$E2E_DIR/data-before.md5")"
# The setup program gives a file its packaged time: a write shows in the status change time.
touch "$E2E_DIR/before-second-install"
started=$(now_ms)
"$WINELOADER" "$setup64" /S </dev/null >"$E2E_DIR/setup-2.log" 2>&1
assert_equals 0 "$?" "the second setup's exit status"
echo "install over the running program: $(($(now_ms) - started)) ms" >>"$times"
wait_for "ended $program" || e2e_fail "the running program did not end"
wait "$program"
assert_equals 0 "$?" "the exit status of the program the setup ended"
for file in quillora.exe qvh.dll; do
  [[ -n $(find "$install_dir/$file" -cnewer "$E2E_DIR/before-second-install") ]] || e2e_fail "$file was not replaced"
done
cmp -s "$install_dir/quillora.exe" "$E2E_DIR/x64-setup/quillora.exe" || e2e_fail "the replaced program is not the packaged one"
data_digest >"$E2E_DIR/data-after.md5"
cmp -s "$E2E_DIR/data-before.md5" "$E2E_DIR/data-after.md5" ||
  e2e_fail "the user's data changed: $(diff "$E2E_DIR/data-before.md5" "$E2E_DIR/data-after.md5")"
assert_equals "$autorun_command" "$(reg_value "$run_key" Quillora)" "the Run value after the second install"

e2e_log "a silent uninstall while the program runs"
wine_start quillora "$install_dir/quillora.exe"
program=$E2E_STARTED_PID
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the program's window did not appear"
started=$(now_ms)
# The uninstaller runs on from a copy of itself and removes the folder it was started from.
"$WINELOADER" "$install_dir/uninstall.exe" /S </dev/null >"$E2E_DIR/uninstall.log" 2>&1
assert_equals 0 "$?" "the uninstaller's exit status"
wait_for -t 60 "[[ ! -e '$install_dir' ]] && ! reg_value '$uninstall_key' DisplayName" ||
  e2e_fail "the program folder or the uninstall entry stayed: $(ls -A "$install_dir" 2>&1)"
echo "uninstall: $(($(now_ms) - started)) ms" >>"$times"
wait_for "ended $program" || e2e_fail "the running program did not end"
wait "$program"
assert_equals 0 "$?" "the exit status of the program the uninstaller ended"
[[ ! -e $start_menu_entry ]] || e2e_fail "the Start menu entry stayed"
! reg_value "$run_key" Quillora >/dev/null || e2e_fail "the Run value stayed: $(reg_value "$run_key" Quillora)"
data_digest >"$E2E_DIR/data-uninstalled.md5"
cmp -s "$E2E_DIR/data-before.md5" "$E2E_DIR/data-uninstalled.md5" ||
  e2e_fail "the user's data changed: $(diff "$E2E_DIR/data-before.md5" "$E2E_DIR/data-uninstalled.md5")"

e2e_log "the portable zip in a folder with blanks and non-ASCII letters, on the same data"
portable="$WINEPREFIX/drive_c/users/$user/Desktop/Tragbare Programme – Ünïcødé €"
mkdir -p "$portable"
unzip -q "$zip64" -d "$portable" || e2e_fail "unzip failed"
wine_start quillora "$portable/Quillora/quillora.exe"
program=$E2E_STARTED_PID
wintool wait-window TFormMain $((E2E_TIMEOUT * 1000)) || e2e_fail "the portable program's window did not appear"
focus_window Notepad
press_keys ctrl+a Delete
type_text 'sig'
press_keys F12
wait_for_output $'Best regards,\nAnn Example' notepad_text || e2e_fail "notepad holds '$E2E_LAST_OUTPUT'"
exit_program "$program"
qdbtool list "$database_win" >"$E2E_DIR/list.txt" 2>&1 || e2e_fail "qdbtool list failed: $(cat "$E2E_DIR/list.txt")"
tr -d '\r' <"$E2E_DIR/list.txt" | grep -q $'^sig\t.*\tused 2$' ||
  e2e_fail "the installed and the portable program did not count in one database: $(cat "$E2E_DIR/list.txt")"
e2e_log "times: $(tr '\n' ';' <"$times")"
