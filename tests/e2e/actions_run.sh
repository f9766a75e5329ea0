#!/bin/bash
# Actions of every kind run from a command typed in notepad: text with parameters, the prompt
# for required parameters, and the programs, documents, folders, mail and web addresses the
# shell opens. A recorder program of our own stands in for the mail program, the browser and
# the document's program, and writes down the command line it received.
#
#   tests/e2e/actions_run.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

public="$WINEPREFIX/drive_c/users/Public"
recorder='C:\users\Public\recorder.exe'
cp "$QUILLORA_BUILD_DIR/tests/support/recorder.exe" "$public/recorder.exe"
rm -f "$public/recorder.log"
echo 'a document' >"$public/note one.qvdoc"
mkdir -p "$public/Folder Two"
register() { "$WINELOADER" reg add "HKLM\\Software\\Classes\\$1" /ve /d "$2" /f >/dev/null 2>&1 || e2e_fail "could not register $1"; }
for scheme in mailto http https; do register "$scheme\\shell\\open\\command" "\"$recorder\" \"%1\""; done
register .qvdoc QvDocument
register 'QvDocument\shell\open\command' "\"$recorder\" \"%1\""

host_field() { wintool text QvActionHost | tr -d '\r' | tr '|' '\n' | sed -n "s/^$1=//p" | tr -d '\n'; }
recorded() { tr -d '\r' <"$public/recorder.log" 2>/dev/null; }
notepad_text() { window_text Notepad Edit | sed -z 's/\r\n/\\n/g; s/\n$//'; }
# run_typed TEXT: types a command with its parameters into notepad, presses the trigger and
# waits until the run is over (keys typed meanwhile are not collected: the program is typing).
run_typed() {
  local runs
  runs=$(host_field runs)
  focus_window Notepad
  type_text "$1"
  # The focus change resets the command buffer; its notice may arrive after the first keys.
  wait_for_output "$1" host_field buffer || e2e_fail "the command buffer holds '$E2E_LAST_OUTPUT'"
  press_keys ctrl+space
  [[ ${2:-} == --no-wait ]] && return
  wait_for_output $((runs + 1)) host_field runs || e2e_fail "the run of '$1' did not end (host error: $(host_field error))"
}

# The prompt takes the focus itself; refocusing the desktop's X window would take it away.
type_into_prompt() { xdotool type --delay "$E2E_TYPE_DELAY_MS" -- "$1" || e2e_fail "xdotool could not type '$1'"; }

start_notepad
wine_start action_host "$QUILLORA_BUILD_DIR/tests/support/action_host.exe" \
  text g 1 'one=%1 two=%2 all=%* cmd=%0 %%' \
  text hello 2 '\r\nHello %1!' \
  launch run 1 '%PUBLIC%\recorder.exe' '"%1" --all="%*"' '%WINDIR%' \
  document doc 0 'C:\users\Public\note one.qvdoc' \
  folder fold 0 'C:\users\Public\Folder Two' \
  mail m 1 '%1' '' '' 'Hi there' '' \
  mail price 0 'ann@example.com' 'bob' '' '' 'Price: 5€' \
  web w 1 'localhost:8080/find?q=%*' 0 \
  clip stored 0 'stored € content' 0 \
  clip kept 0 'kept on the clipboard' 1
wait_for "host_field runs | grep -q ." || e2e_fail "the action host did not start: $(cat "$E2E_DIR/action_host.log")"

e2e_log "a text action with parameters replaces the typed command"
run_typed 'g one "two three"'
wait_for_output 'one=one two=two three all=one "two three" cmd=g %' notepad_text ||
  e2e_fail "notepad shows '$E2E_LAST_OUTPUT' (host error: $(host_field error))"

e2e_log "required parameters are asked for; OK waits for something to be typed"
runs_before=$(host_field runs)
run_typed 'hello' --no-wait
wintool wait-window TFormQAInputParam $((E2E_TIMEOUT * 1000)) || e2e_fail "the prompt did not appear"
assert_equals 0 "$(wintool enabled TFormQAInputParam OK)" "OK with nothing typed"
type_into_prompt '   '
wait_for_output 0 wintool enabled TFormQAInputParam OK || e2e_fail "OK is enabled with only spaces typed"
type_into_prompt 'World'
wait_for_output 1 wintool enabled TFormQAInputParam OK || e2e_fail "OK stays disabled after a word"
xdotool key Return
wait_for_output 'one=one two=two three all=one "two three" cmd=g %\nHello World!' notepad_text ||
  e2e_fail "after the prompt notepad shows '$E2E_LAST_OUTPUT' (host error: $(host_field error))"
wait_for_output $((runs_before + 1)) host_field runs || e2e_fail "the prompted run did not end"

e2e_log "launching a program: environment forms expand in the stored fields, not in what was typed"
run_typed 'run %TEMP%'
wait_for "recorded | grep -q -- --all" || e2e_fail "the program did not start (host error: $(host_field error))"
assert_equals 'cmdline="C:\users\Public\recorder.exe" "%TEMP%" --all="%TEMP%"|cwd=C:\windows' \
  "$(recorded | tail -1)" "the launched program's command line"

e2e_log "a document opens with its program, a folder in the file manager"
run_typed 'doc'
wait_for "recorded | grep -q qvdoc" || e2e_fail "the document did not open (host error: $(host_field error))"
assert_equals 'cmdline="C:\users\Public\recorder.exe" "C:\users\Public\note one.qvdoc"' \
  "$(recorded | tail -1 | cut -d'|' -f1)" "the document program's command line"
run_typed 'fold'
wait_for "wintool windows | grep -q 'visible.*Folder Two'" || e2e_fail "no window shows the folder"

e2e_log "mail links: the recipient typed as a parameter, values percent-encoded as UTF-8"
run_typed 'm tom'
wait_for "recorded | grep -q mailto:tom" || e2e_fail "no mail program started (host error: $(host_field error))"
assert_equals 'cmdline="C:\users\Public\recorder.exe" "mailto:tom?subject=Hi%20there"' \
  "$(recorded | tail -1 | cut -d'|' -f1)" "the mail program's command line"
run_typed 'price'
wait_for "recorded | grep -q mailto:ann" || e2e_fail "no mail program started (host error: $(host_field error))"
assert_equals 'cmdline="C:\users\Public\recorder.exe" "mailto:ann%40example%2Ecom?cc=bob&body=Price%3A%205%E2%82%AC"' \
  "$(recorded | tail -1 | cut -d'|' -f1)" "the mail program's command line"

e2e_log "a web address without a scheme gets one, parameters are form-encoded"
run_typed 'w a b&c'
wait_for "recorded | grep -q localhost" || e2e_fail "no browser started (host error: $(host_field error))"
assert_equals 'cmdline="C:\users\Public\recorder.exe" "http://localhost:8080/find?q=a+b%26c"' \
  "$(recorded | tail -1 | cut -d'|' -f1)" "the browser's command line"

# The commands were erased, nothing was typed in their place.
assert_equals 'one=one two=two three all=one "two three" cmd=g %\nHello World!' "$(notepad_text)" "notepad's text"

e2e_log "stored clipboard content is pasted and the user's clipboard comes back, unless it is to stay"
clipboard_set 'the user copied this'
wait_for_output 'the user copied this' windows_clipboard_get || e2e_fail "Windows sees '$E2E_LAST_OUTPUT' on the clipboard"
run_typed 'stored'
wait_for_output 'one=one two=two three all=one "two three" cmd=g %\nHello World!stored € content' notepad_text ||
  e2e_fail "after the clipboard-content action notepad shows '$E2E_LAST_OUTPUT' (host error: $(host_field error))"
wait_for_output 'the user copied this' clipboard_get || e2e_fail "afterwards the X clipboard holds '$E2E_LAST_OUTPUT'"
run_typed 'kept'
wait_for_output 'one=one two=two three all=one "two three" cmd=g %\nHello World!stored € contentkept on the clipboard' notepad_text ||
  e2e_fail "after the second clipboard-content action notepad shows '$E2E_LAST_OUTPUT'"
wait_for_output 'kept on the clipboard' clipboard_get || e2e_fail "the content to leave is not on the clipboard: '$E2E_LAST_OUTPUT'"
