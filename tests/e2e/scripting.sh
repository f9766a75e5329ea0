#!/bin/bash
# Scripts as a user runs them with qscript: VBScript and JScript type into notepad through the
# system object while the program runs with an auto-correct entry for a word they type (their
# keys are the program's own, so it stays quiet), report their errors with the engine's
# zero-based lines, are stopped while they sleep or loop (a loop that calls no member is left
# without keeping qscript waiting), run side by side, include libraries and call system
# libraries.
#
#   tests/e2e/scripting.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

QSCRIPT="$QUILLORA_BUILD_DIR/src/tools/qscript/qscript.exe"
scripts="$E2E_DIR/scripts"
mkdir -p "$scripts"

# The Windows form of a path in the scenario's folder.
win_path() {
  local path=$1
  echo "Z:${path//\//\\}"
}

# run_script FILE [QSCRIPT ARGS...]: runs FILE (in the scripts folder); its standard output,
# standard error and exit status land in $out, $err and $status.
run_script() {
  local file=$1
  shift
  "$WINELOADER" "$QSCRIPT" "$@" "$(win_path "$scripts/$file")" >"$scripts/$file.out" 2>"$scripts/$file.err" </dev/null
  status=$?
  out=$(tr -d '\r' <"$scripts/$file.out")
  err=$(tr -d '\r' <"$scripts/$file.err")
}

notepad_text() {
  window_text Notepad Edit | tr -d '\r'
}

expected_typed=$'Hello, World!\nline2 é ~AB'

e2e_log "the program runs with an auto-correct entry for a word the scripts type"
reset_quillora_data
mkdir -p "$(quillora_data_dir)"
qdbtool add-autocorrect "$(quillora_database_win)" >"$E2E_DIR/qdbtool.log" 2>&1 ||
  e2e_fail "qdbtool add-autocorrect failed: $(cat "$E2E_DIR/qdbtool.log")"
database=$(quillora_database_win)
qdbtool autocorrect-add "${database%\\*}\\autocorrect.dat" hello howdy >>"$E2E_DIR/qdbtool.log" 2>&1 ||
  e2e_fail "qdbtool autocorrect-add failed: $(cat "$E2E_DIR/qdbtool.log")"
start_quillora

e2e_log "VBScript types into notepad"
printf 'SendText "Hello, World!" & vbCrLf & "line2 \xe9 ~"\r\nSendKey "+shift '"'"'ab'"'"' -shift"\r\n' >"$scripts/type.vbs"
start_notepad
focus_window Notepad
run_script type.vbs
assert_equals 0 "$status" "exit status of type.vbs (errors: $err)"
wait_for_output "$expected_typed" notepad_text || e2e_fail "notepad shows '$E2E_LAST_OUTPUT' after type.vbs"

e2e_log "JScript types into notepad, its members called in lower case"
press_keys ctrl+a BackSpace
wait_for_output "" notepad_text || e2e_fail "notepad was not emptied"
printf 'sendtext("Hello, World!\\r\\nline2 \xe9 ~");\r\nobjSys.SendKey("+shift '"'"'ab'"'"' -shift");\r\n' >"$scripts/type.js"
run_script type.js
assert_equals 0 "$status" "exit status of type.js (errors: $err)"
wait_for_output "$expected_typed" notepad_text || e2e_fail "notepad shows '$E2E_LAST_OUTPUT' after type.js"

e2e_log "the entry is live: the same word typed by the user is corrected"
press_keys ctrl+a BackSpace
wait_for_output "" notepad_text || e2e_fail "notepad was not emptied"
type_text 'hello, world'
wait_for_output 'howdy, world' notepad_text || e2e_fail "notepad shows '$E2E_LAST_OUTPUT' after the user typed the word"

e2e_log "assigning to a member function is a script error and types nothing"
press_keys ctrl+a BackSpace
wait_for_output "" notepad_text || e2e_fail "notepad was not emptied"
printf 'objSys.SendText = 5\r\nPrintln "not reached"\r\n' >"$scripts/assign.vbs"
printf 'objSys.SendText = 5;\r\nPrintln("not reached");\r\n' >"$scripts/assign.js"
for file in assign.vbs assign.js; do
  run_script "$file"
  [[ $status != 0 ]] || e2e_fail "$file succeeded"
  assert_equals "" "$out" "what $file printed"
  [[ $err =~ ^1\|0\|[0-9]+\|.+$ ]] || e2e_fail "$file reported '$err'"
done
assert_equals "" "$(notepad_text)" "notepad's text after the assignments"

e2e_log "errors on the third line, at parse and at run time"
printf 'Println "a"\r\nPrintln "b"\r\nx = 1 +\r\n' >"$scripts/syntax.vbs"
printf 'Println("a");\r\nPrintln("b");\r\nfoo(;\r\n' >"$scripts/syntax.js"
printf 'Println "a"\r\nPrintln "b"\r\nx = 1 / 0\r\n' >"$scripts/runtime.vbs"
printf 'Println("a");\r\nPrintln("b");\r\nundefinedThing();\r\n' >"$scripts/runtime.js"
for file in syntax.vbs syntax.js runtime.vbs runtime.js; do
  run_script "$file"
  [[ $status != 0 ]] || e2e_fail "$file succeeded"
  [[ $err =~ ^1\|2\|[0-9]+\|.+$ ]] || e2e_fail "$file reported '$err' (one error on line 2 expected)"
  [[ $file != syntax.* ]] || assert_equals "" "$out" "what $file printed before its syntax error"
  [[ $file != runtime.* ]] || assert_equals $'a\nb' "$out" "what $file printed before its error"
done

e2e_log "a read-only property"
printf 'Params = 3;\r\n' >"$scripts/readonly.js"
run_script readonly.js
assert_equals "1|0|0|Propery Params is read only." "$err" "the error of writing Params"

e2e_log "printing, parameters, includes and a library call"
printf 'Function Twice(n)\r\n  Twice = n * 2\r\nEnd Function\r\n' >"$scripts/lib.vbs"
printf 'function thrice(n) { return n * 3; }\r\n' >"$scripts/lib.js"
printf 'x = 5 : Println x, "b"\r\nInclude "lib.vbs"\r\nPrintln Twice(4)\r\nPrintln DllCall("MulDiv@kernel32", "int", "int;int;int", 10, 20, 5)\r\nPrintln Params(1)\r\n' >"$scripts/misc.vbs"
printf 'Include("lib.js");\r\nPrintln(thrice(2), Params);\r\nPrintln(DllCall("MulDiv@kernel32", "int", "int;int;int", 10, 20, 5));\r\n' >"$scripts/misc.js"
"$WINELOADER" "$QSCRIPT" "$(win_path "$scripts/misc.vbs")" one "two words" >"$scripts/misc.vbs.out" 2>&1 </dev/null ||
  e2e_fail "misc.vbs failed: $(cat "$scripts/misc.vbs.out")"
assert_equals $'5 b\n8\n40\ntwo words' "$(tr -d '\r' <"$scripts/misc.vbs.out")" "what misc.vbs printed"
"$WINELOADER" "$QSCRIPT" "$(win_path "$scripts/misc.js")" p >"$scripts/misc.js.out" 2>&1 </dev/null ||
  e2e_fail "misc.js failed: $(cat "$scripts/misc.js.out")"
assert_equals $'6 p\n40' "$(tr -d '\r' <"$scripts/misc.js.out")" "what misc.js printed"

e2e_log "scripts that sleep or loop are stopped"
printf 'Println "start"\r\nDo\r\n  Sleep 1000\r\nLoop\r\n' >"$scripts/sleeper.vbs"
printf 'Println("start");\r\nvar i = 0;\r\nwhile (true) { i++; if (i %% 1000 == 0) VariantToString(i); }\r\n' >"$scripts/loop.js"
for file in sleeper.vbs loop.js; do
  # The time limit stops the script; the outer limit only keeps a broken stop from hanging.
  timeout 60 "$WINELOADER" "$QSCRIPT" --time-limit 1500 "$(win_path "$scripts/$file")" \
    >"$scripts/$file.out" 2>"$scripts/$file.err" </dev/null
  status=$?
  [[ $status != 124 ]] || e2e_fail "$file was not stopped"
  [[ $status == 1 ]] || e2e_fail "$file ended with status $status"
  assert_equals start "$(tr -d '\r' <"$scripts/$file.out")" "what $file printed"
  grep -q 'Script stopped' "$scripts/$file.err" || e2e_fail "$file reported '$(cat "$scripts/$file.err")'"
done

e2e_log "a script in a loop that calls no member is left once stopped, and qscript ends"
printf 'Println("start");\r\nwhile (true) {}\r\n' >"$scripts/pure.js"
timeout 60 "$WINELOADER" "$QSCRIPT" --time-limit 1000 "$(win_path "$scripts/pure.js")" \
  >"$scripts/pure.js.out" 2>"$scripts/pure.js.err" </dev/null
status=$?
[[ $status != 124 ]] || e2e_fail "qscript kept waiting for pure.js"
[[ $status == 1 ]] || e2e_fail "pure.js ended with status $status"
assert_equals start "$(tr -d '\r' <"$scripts/pure.js.out")" "what pure.js printed"
grep -q 'pure.js did not stop; it was left running.' "$scripts/pure.js.err" ||
  e2e_fail "pure.js reported '$(cat "$scripts/pure.js.err")'"

e2e_log "two scripts print at the same time"
printf 'For i = 1 To 40\r\n  Println "a", i\r\nNext\r\n' >"$scripts/a.vbs"
printf 'for (var i = 1; i <= 40; i++) Println("b", i);\r\n' >"$scripts/b.js"
"$WINELOADER" "$QSCRIPT" --also "$(win_path "$scripts/b.js")" "$(win_path "$scripts/a.vbs")" \
  >"$scripts/both.out" 2>&1 </dev/null || e2e_fail "the two scripts failed: $(cat "$scripts/both.out")"
tr -d '\r' <"$scripts/both.out" >"$scripts/both.txt"
assert_equals "$(seq -f 'a %g' 1 40)" "$(grep '^a ' "$scripts/both.txt")" "what the VBScript printed"
assert_equals "$(seq -f 'b %g' 1 40)" "$(grep '^b ' "$scripts/both.txt")" "what the JScript printed"
assert_equals 80 "$(wc -l <"$scripts/both.txt")" "lines printed by both"
