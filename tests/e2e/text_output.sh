#!/bin/bash
# The program writes into another program as the user would see it: typed Unicode text,
# erasing, key sequences, pasting with the user's clipboard given back, held modifiers let
# go first, and the target program's profile choosing between typing and pasting.
#
#   tests/e2e/text_output.sh BUILD_DIR
# shellcheck source=tests/e2e/harness.sh
source "$(dirname "$0")/harness.sh"
e2e_begin "$@"

fixtures=$(dirname "$0")/fixtures
sender() { "$WINELOADER" "$QUILLORA_BUILD_DIR/tests/support/text_sender.exe" "$@" 2>>"$E2E_DIR/text_sender.log"; }
# Notepad's text with its line breaks shown as \n.
notepad_text() { window_text Notepad Edit | sed -z 's/\r\n/\\n/g; s/\n$//'; }
clear_notepad() {
  focus_window Notepad
  press_keys ctrl+End ctrl+shift+Home Delete
  wait_for_output '' notepad_text || e2e_fail "notepad still shows '$E2E_LAST_OUTPUT'"
}

start_notepad
focus_window Notepad

e2e_log "typing Unicode text, line breaks and tabs"
sender type 'Grüße é € \u{1F600}\r\nline\ttab\nend' || e2e_fail "text_sender could not type"
wait_for_output 'Grüße é € 😀\nline	tab\nend' notepad_text || e2e_fail "notepad shows '$E2E_LAST_OUTPUT'"

e2e_log "erasing removes exactly the characters asked for"
sender erase 4 || e2e_fail "text_sender could not erase"
wait_for_output 'Grüße é € 😀\nline	tab' notepad_text || e2e_fail "after erasing notepad shows '$E2E_LAST_OUTPUT'"

e2e_log "a key sequence"
clear_notepad
sender keys "'abc' left*2 back +shift 'x' -shift end ' ok'" || e2e_fail "text_sender could not send the key sequence"
wait_for_output 'Xbc ok' notepad_text || e2e_fail "after the key sequence notepad shows '$E2E_LAST_OUTPUT'"

e2e_log "a held Ctrl is released before typing"
clear_notepad
xdotool keydown ctrl
sender release type 'abc' || e2e_fail "text_sender could not type"
xdotool keyup ctrl
wait_for_output 'abc' notepad_text || e2e_fail "with Ctrl held notepad shows '$E2E_LAST_OUTPUT'"

e2e_log "pasting gives the user's text back to the clipboard"
clear_notepad
clipboard_set 'the user copied this'
wait_for_output 'the user copied this' windows_clipboard_get || e2e_fail "Windows sees '$E2E_LAST_OUTPUT' on the clipboard"
sender paste 'pasted € \u{1F600}\r\nsecond line' || e2e_fail "text_sender could not paste"
wait_for_output 'pasted € 😀\nsecond line' notepad_text || e2e_fail "after pasting notepad shows '$E2E_LAST_OUTPUT'"
wait_for_output 'the user copied this' clipboard_get || e2e_fail "after pasting the X clipboard holds '$E2E_LAST_OUTPUT'"

e2e_log "pasting gives the user's image back to the clipboard"
clear_notepad
xclip -selection clipboard -t image/png -i "$fixtures/user_image.png" -quiet >>"$E2E_DIR/xclip.log" 2>&1 &
e2e_track "$!" xclip
image_on_clipboard() { xclip -o -selection clipboard -t image/png 2>/dev/null | cmp -s - "$fixtures/user_image.png"; }
wait_for 'windows_clipboard_formats | grep -q PNG' || e2e_fail "Windows does not see the image: $(windows_clipboard_formats)"
sender paste 'over an image' || e2e_fail "text_sender could not paste"
wait_for_output 'over an image' notepad_text || e2e_fail "after pasting notepad shows '$E2E_LAST_OUTPUT'"
wait_for image_on_clipboard || e2e_fail "after pasting the X clipboard offers $(xclip -o -selection clipboard -t TARGETS | tr '\n' ' ')"

e2e_log "profiles: typed input leaves the clipboard alone, the erase keystroke is the profile's"
clear_notepad
profiles='C:\users\Public\QvTestProfiles.dat'
# Left arrow (0x25) as the erase keystroke: "erasing" then only moves the caret.
sender add-profile "$profiles" notepad.exe typed 0x25 || e2e_fail "text_sender could not write a profile"
sequences=$(sender profiles "$profiles" sequence input 'typed\tby profile' erase 7 type '*' sequence | tr -d '\r') ||
  e2e_fail "text_sender could not input by profile"
wait_for_output 'typed	by *profile' notepad_text || e2e_fail "with a typed-input profile notepad shows '$E2E_LAST_OUTPUT'"
[[ $(sed -n 1p <<<"$sequences") == $(sed -n 2p <<<"$sequences") ]] ||
  e2e_fail "typed input changed the clipboard's sequence number: $(tr '\n' ' ' <<<"$sequences")"
