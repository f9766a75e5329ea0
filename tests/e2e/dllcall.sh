#!/bin/bash
# Library calls from scripts run with qscript: DllCall reaches stdcall and cdecl functions of
# the system's libraries with integer, floating-point, string and boolean values, and a call
# with 100,000 arguments is an error the script can catch, not a crash.
#
#   tests/e2e/dllcall.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

QSCRIPT="$QUILLORA_BUILD_DIR/src/tools/qscript/qscript.exe"
scripts="$E2E_DIR/scripts"
mkdir -p "$scripts"

# run_script FILE: runs FILE (in the scripts folder); what it printed, its errors and its exit
# status land in $out, $err and $status.
run_script() {
  local file=$1
  "$WINELOADER" "$QSCRIPT" "Z:${scripts//\//\\}\\$file" >"$scripts/$file.out" 2>"$scripts/$file.err" </dev/null
  status=$?
  out=$(tr -d '\r' <"$scripts/$file.out")
  err=$(tr -d '\r' <"$scripts/$file.err")
}

# Each line: the call and what Println shows of its result (a true boolean is -1).
expected=$'40\n7\n1.5\n1024\nllo\ntext\n-1\n0'
calls=(
  'DllCall("MulDiv@kernel32.dll", "int", "int;int;int", 10, 20, 5)'
  'DllCall("abs@msvcrt.dll", "int", "int", -7)'
  'DllCall("sqrt@msvcrt.dll", "double", "double", 2.25)'
  'DllCall("ldexp@msvcrt.dll", "double", "double;int", 1, 10)'
  'DllCall("strchr@msvcrt.dll", "string", "string;int", "hello", 108)'
  'DllCall("wcschr@msvcrt.dll", "widestring", "widestring;word", "wide text", 116)'
  'DllCall("IsCharAlphaW@user32.dll", "boolean", "word", 65)'
  'DllCall("IsWindow@user32.dll", "boolean", "int", 0)'
)

e2e_log "VBScript and JScript call stdcall and cdecl functions of every result kind"
: >"$scripts/calls.vbs"
: >"$scripts/calls.js"
for call in "${calls[@]}"; do
  printf 'Println %s\r\n' "$call" >>"$scripts/calls.vbs"
  printf 'Println(%s);\r\n' "$call" >>"$scripts/calls.js"
done
for file in calls.vbs calls.js; do
  run_script "$file"
  assert_equals 0 "$status" "exit status of $file (errors: $err)"
  assert_equals "$expected" "$out" "what $file printed"
done

e2e_log "eight double results in a row, each call also without a result"
printf 'for (var i = 1; i <= 8; i++) { DllCall("sqrt@msvcrt.dll", "", "double", 4); Println(DllCall("sqrt@msvcrt.dll", "double", "double", i * i)); }\r\n' >"$scripts/eight.js"
run_script eight.js
assert_equals 0 "$status" "exit status of eight.js (errors: $err)"
assert_equals $'1\n2\n3\n4\n5\n6\n7\n8' "$out" "what eight.js printed"

e2e_log "100,000 arguments: an error the script catches, then it goes on"
cat >"$scripts/many.js" <<'JS'
var n = 100000;
var types = new Array(n).join("int;") + "int";
var call = "DllCall('MulDiv@kernel32.dll', 'int', types" + new Array(n + 1).join(", 1") + ")";
try {
  eval(call);
  Println("called");
} catch (e) {
  Println("caught: " + e.message);
}
Println(DllCall("MulDiv@kernel32.dll", "int", "int;int;int", 6, 7, 1));
JS
run_script many.js
assert_equals 0 "$status" "exit status of many.js (errors: $err)"
assert_equals $'caught: DllCall takes at most 1024 parameters, not 100000.\n42' "$out" "what many.js printed"

e2e_log "errors name the library, the function or the type"
printf 'DllCall "NoSuchFunction@kernel32.dll", "int", ""\r\n' >"$scripts/nofunction.vbs"
printf 'DllCall("MulDiv@nosuchlibrary.dll", "int", "");\r\n' >"$scripts/nolibrary.js"
printf 'DllCall("MulDiv@kernel32.dll", "int", "int;int", 1);\r\n' >"$scripts/count.js"
for case in "nofunction.vbs|Can't find function NoSuchFunction" "nolibrary.js|Dll nosuchlibrary.dll can't be found." \
  "count.js|Parameter count mismatch."; do
  file=${case%%|*}
  run_script "$file"
  [[ $status != 0 ]] || e2e_fail "$file succeeded"
  [[ $err == *"${case#*|}"* ]] || e2e_fail "$file reported '$err', not '${case#*|}'"
done
